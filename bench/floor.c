/* The floor of the benchmark: the least a program can do to append the
   message to the work file through a 512-byte buffer, as orvcopy does. It
   makes the same open, seek, 512-byte read and 512-byte write system calls
   and nothing else: no line rules, no Ctrl-Z search, no error trap. */
#include <fcntl.h>
#include <unistd.h>

int main(void) {
    char block[512];
    int in = open("input.msg", O_RDONLY);
    if (in < 0) return 0;
    int out = open("i.msg", O_RDWR | O_CREAT, 0666);
    if (out < 0) return 0;
    lseek(out, 0, SEEK_END);
    ssize_t got;
    while ((got = read(in, block, sizeof block)) > 0)
        if (write(out, block, (size_t)got) != got) break;
    return 0;
}
