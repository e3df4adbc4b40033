// The allocator of the fault builds: operator new and delete over malloc,
// counting every allocation and failing one on request, so that running
// out of memory can be tried at each allocation of a program in turn.
//
// ORV_ALLOCATIONS, read at the first allocation, holds settings separated by ";":
//   fail=N        the N-th allocation fails (counted from 1)
//   mode=once     only that one; mode=always: it and every one after it
//   log=PATH      one line "<n> <size>" per allocation is appended to PATH
// A failing allocation goes to the new-handler as the language wants it:
// the handler runs and the allocation is tried again; without a handler,
// std::bad_alloc is thrown (nullptr for the nothrow forms).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Settings {
    bool read = false;
    unsigned long fail_at = 0;
    bool always = false;
    int log = -1;
};

Settings settings;
unsigned long allocations = 0;

const char* value_of(const char* text, const char* key) {
    const char* found = std::strstr(text, key);
    return found ? found + std::strlen(key) : nullptr;
}

void read_settings() {
    settings.read = true;
    const char* text = std::getenv("ORV_ALLOCATIONS");
    if (!text) return;
    if (const char* v = value_of(text, "fail=")) settings.fail_at = std::strtoul(v, nullptr, 10);
    if (const char* v = value_of(text, "mode=")) settings.always = std::strncmp(v, "always", 6) == 0;
    if (const char* v = value_of(text, "log=")) {
        char path[4096];
        std::size_t length = std::strcspn(v, ";");
        if (length < sizeof path) {
            std::memcpy(path, v, length);
            path[length] = '\0';
            settings.log = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        }
    }
}

// Counts one allocation; true when it is to fail.
bool must_fail(std::size_t size) {
    if (!settings.read) read_settings();
    ++allocations;
    if (settings.log >= 0) {
        char line[64];
        int length = std::snprintf(line, sizeof line, "%lu %zu\n", allocations, size);
        ssize_t ignored = ::write(settings.log, line, static_cast<std::size_t>(length));
        (void)ignored;
    }
    if (settings.fail_at == 0 || allocations < settings.fail_at) return false;
    return allocations == settings.fail_at || settings.always;
}

void* allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    if (size == 0) size = 1;
    for (;;) {
        void* memory = nullptr;
        if (!must_fail(size)) {
            if (alignment <= alignof(std::max_align_t)) memory = std::malloc(size);
            else if (posix_memalign(&memory, alignment, size) != 0) memory = nullptr;
        }
        if (memory) return memory;
        std::new_handler handler = std::get_new_handler();
        if (!handler) {
            if (nothrow) return nullptr;
            throw std::bad_alloc();
        }
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, 0, false); }
void* operator new[](std::size_t size) { return allocate(size, 0, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, 0, true);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment), false);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
