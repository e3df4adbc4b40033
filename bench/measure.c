/* Runs programs side by side and tells what each run cost: wall time, CPU
   time (user plus system) and peak memory.

   Usage: measure ROUNDS WARMUP JOBFILE

   Each line of JOBFILE is one job, its fields separated by tabs:
     name  directory  reset  stdout  program  [argument ...]
   reset is "-", "rm:FILE" (delete FILE) or "cp:FROM:TO" (copy FROM over TO),
   done before every run and outside the timing; stdout is "-" (discarded)
   or a file that the run's output is appended to.

   The runs are paired: every round runs each job once, in the order of the
   file, so that whatever the machine does at one moment falls on all jobs
   alike. After WARMUP rounds that are not counted, ROUNDS rounds are.

   For every job one line goes to standard output, tab-separated:
     name  median wall time (us)  median CPU time (us)  peak memory (KB)
   Any run that does not end with exit status 0 ends the measurement with
   status 1.

   Built statically and kept small: a child's peak memory counts the pages
   it still shares with this process between fork and exec. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { most_jobs = 32, most_fields = 32, most_rounds = 100000 };

struct job {
    char *name, *directory, *reset, *out;
    char *argv[most_fields];
    long *wall_us, *cpu_us;
    long peak_kb;
};

static struct job jobs[most_jobs];
static int job_count;

static void die(const char *what) {
    fprintf(stderr, "measure: %s: %s\n", what, errno ? strerror(errno) : "failed");
    exit(1);
}

static void read_jobs(const char *file_name, int rounds) {
    FILE *file = fopen(file_name, "r");
    if (!file) die(file_name);
    static char line[8192];
    while (fgets(line, sizeof line, file)) {
        line[strcspn(line, "\n")] = 0;
        if (!line[0]) continue;
        if (job_count == most_jobs) die("too many jobs");
        struct job *job = &jobs[job_count++];
        char *fields[most_fields + 4];
        int count = 0;
        for (char *field = strtok(strdup(line), "\t"); field && count < most_fields + 4; field = strtok(NULL, "\t"))
            fields[count++] = field;
        if (count < 5) die("a job needs name, directory, reset, stdout and program");
        job->name = fields[0];
        job->directory = fields[1];
        job->reset = fields[2];
        job->out = fields[3];
        for (int i = 4; i < count && i - 4 < most_fields - 1; ++i) job->argv[i - 4] = fields[i];
        job->wall_us = calloc((size_t)rounds, sizeof(long));
        job->cpu_us = calloc((size_t)rounds, sizeof(long));
        if (!job->wall_us || !job->cpu_us) die("memory");
    }
    fclose(file);
}

static void copy_file(const char *from, const char *to) {
    int in = open(from, O_RDONLY);
    if (in < 0) die(from);
    int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) die(to);
    // The kernel copies, so that no buffer of this process grows.
    ssize_t sent;
    while ((sent = sendfile(out, in, NULL, 1 << 30)) > 0) continue;
    if (sent < 0) die(to);
    close(in);
    close(out);
}

static void reset(const struct job *job) {
    if (chdir(job->directory) != 0) die(job->directory);
    if (strncmp(job->reset, "rm:", 3) == 0) {
        if (unlink(job->reset + 3) != 0 && errno != ENOENT) die(job->reset);
        errno = 0;
    } else if (strncmp(job->reset, "cp:", 3) == 0) {
        char from[4096];
        const char *colon = strchr(job->reset + 3, ':');
        if (!colon) die(job->reset);
        snprintf(from, sizeof from, "%.*s", (int)(colon - job->reset - 3), job->reset + 3);
        copy_file(from, colon + 1);
    }
}

static long micros(const struct timespec *from, const struct timespec *to) {
    return (to->tv_sec - from->tv_sec) * 1000000L + (to->tv_nsec - from->tv_nsec) / 1000;
}

static void run(struct job *job, int round) {
    reset(job);
    int out = -1;
    if (strcmp(job->out, "-") == 0) out = open("/dev/null", O_WRONLY);
    else out = open(job->out, O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (out < 0) die(job->out);

    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = fork();
    if (child < 0) die("fork");
    if (child == 0) {
        dup2(out, 1);
        close(out);
        execv(job->argv[0], job->argv);
        _exit(127);
    }
    int status;
    struct rusage usage;
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) die("wait");
    clock_gettime(CLOCK_MONOTONIC, &end);
    close(out);

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "measure: %s did not end with exit status 0\n", job->name);
        exit(1);
    }
    if (round < 0) return;
    job->wall_us[round] = micros(&start, &end);
    job->cpu_us[round] = usage.ru_utime.tv_sec * 1000000L + usage.ru_utime.tv_usec +
                         usage.ru_stime.tv_sec * 1000000L + usage.ru_stime.tv_usec;
    if (usage.ru_maxrss > job->peak_kb) job->peak_kb = usage.ru_maxrss;
}

static int by_value(const void *a, const void *b) {
    long x = *(const long *)a, y = *(const long *)b;
    return (x > y) - (x < y);
}

static long median(long *values, int count) {
    qsort(values, (size_t)count, sizeof *values, by_value);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: measure ROUNDS WARMUP JOBFILE\n");
        return 2;
    }
    int rounds = atoi(argv[1]), warmup = atoi(argv[2]);
    if (rounds < 1 || rounds > most_rounds || warmup < 0) die("bad number of rounds");
    read_jobs(argv[3], rounds);
    for (int round = -warmup; round < rounds; ++round)
        for (int j = 0; j < job_count; ++j) run(&jobs[j], round < 0 ? -1 : round);
    for (int j = 0; j < job_count; ++j)
        printf("%s\t%ld\t%ld\t%ld\n", jobs[j].name, median(jobs[j].wall_us, rounds),
               median(jobs[j].cpu_us, rounds), jobs[j].peak_kb);
    return 0;
}
