#pragma once
// A full disk for this process: while a LimiteFile lives, no file can grow
// past the given size, and a write beyond it fails with EFBIG ("File too
// large") as one on a full disk fails with ENOSPC.
#include <csignal>
#include <sys/resource.h>

namespace ztr::test {

class LimiteFile {
public:
    explicit LimiteFile(rlim_t byte)
    {
        getrlimit(RLIMIT_FSIZE, &prima_);
        segnale_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = prima_;
        r.rlim_cur = byte;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~LimiteFile()
    {
        setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, segnale_);
    }
    LimiteFile(const LimiteFile &) = delete;
    LimiteFile &operator=(const LimiteFile &) = delete;

private:
    rlimit prima_{};
    void (*segnale_)(int) = nullptr;
};

} // namespace ztr::test
