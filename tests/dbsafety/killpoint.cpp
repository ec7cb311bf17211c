// Preloaded into a child program: counts the calls that change files and
// kills the process at a chosen one, as a power cut or a kill -9 would stop
// it between two steps. Two kinds are counted apart:
//   meta   rename, link, unlink, truncate, fsync (steps that commit or move)
//   write  writes to regular files
// QEL_KILL_META=n or QEL_KILL_WRITE=n kills just before the n-th call of that
// kind; QEL_KILL_COUNTS=file receives "meta write" totals at a normal exit.
// Counting starts when the program calls qel_killpoint_arm().
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_meta{0};
std::atomic<long> g_write{0};
long g_killMeta = -1;
long g_killWrite = -1;

void step(bool meta)
{
    if (!g_armed)
        return;
    const long n = meta ? ++g_meta : ++g_write;
    if ((meta && n == g_killMeta) || (!meta && n == g_killWrite))
        ::kill(::getpid(), SIGKILL);
}

bool regular(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

template<typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void setUp()
{
    if (const char *m = getenv("QEL_KILL_META"))
        g_killMeta = atol(m);
    if (const char *w = getenv("QEL_KILL_WRITE"))
        g_killWrite = atol(w);
}

__attribute__((destructor)) void tearDown()
{
    g_armed = false;
    if (const char *file = getenv("QEL_KILL_COUNTS")) {
        if (FILE *f = fopen(file, "w")) {
            fprintf(f, "%ld %ld\n", g_meta.load(), g_write.load());
            fclose(f);
        }
    }
}

} // namespace

extern "C" {

void qel_killpoint_arm()
{
    g_armed = true;
}

int rename(const char *a, const char *b)
{
    step(true);
    return real<int (*)(const char *, const char *)>("rename")(a, b);
}
int renameat(int d1, const char *a, int d2, const char *b)
{
    step(true);
    return real<int (*)(int, const char *, int, const char *)>("renameat")(d1, a, d2, b);
}
int renameat2(int d1, const char *a, int d2, const char *b, unsigned int flags)
{
    step(true);
    return real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2")(d1, a, d2, b, flags);
}
int link(const char *a, const char *b)
{
    step(true);
    return real<int (*)(const char *, const char *)>("link")(a, b);
}
int linkat(int d1, const char *a, int d2, const char *b, int flags)
{
    step(true);
    return real<int (*)(int, const char *, int, const char *, int)>("linkat")(d1, a, d2, b, flags);
}
int unlink(const char *a)
{
    step(true);
    return real<int (*)(const char *)>("unlink")(a);
}
int unlinkat(int d, const char *a, int flags)
{
    step(true);
    return real<int (*)(int, const char *, int)>("unlinkat")(d, a, flags);
}
int ftruncate(int fd, off_t len)
{
    step(true);
    return real<int (*)(int, off_t)>("ftruncate")(fd, len);
}
int ftruncate64(int fd, off64_t len)
{
    step(true);
    return real<int (*)(int, off64_t)>("ftruncate64")(fd, len);
}
int fsync(int fd)
{
    step(true);
    return real<int (*)(int)>("fsync")(fd);
}
int fdatasync(int fd)
{
    step(true);
    return real<int (*)(int)>("fdatasync")(fd);
}
ssize_t write(int fd, const void *buf, size_t n)
{
    if (regular(fd))
        step(false);
    return real<ssize_t (*)(int, const void *, size_t)>("write")(fd, buf, n);
}
ssize_t pwrite(int fd, const void *buf, size_t n, off_t off)
{
    step(false);
    return real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(fd, buf, n, off);
}
ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t off)
{
    step(false);
    return real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64")(fd, buf, n, off);
}
ssize_t copy_file_range(int in, off64_t *inOff, int out, off64_t *outOff, size_t n, unsigned int flags)
{
    step(false);
    return real<ssize_t (*)(int, off64_t *, int, off64_t *, size_t, unsigned int)>("copy_file_range")(in, inOff, out,
                                                                                                      outOff, n, flags);
}
ssize_t sendfile(int out, int in, off_t *off, size_t n)
{
    step(false);
    return real<ssize_t (*)(int, int, off_t *, size_t)>("sendfile")(out, in, off, n);
}
ssize_t sendfile64(int out, int in, off64_t *off, size_t n)
{
    step(false);
    return real<ssize_t (*)(int, int, off64_t *, size_t)>("sendfile64")(out, in, off, n);
}

} // extern "C"
