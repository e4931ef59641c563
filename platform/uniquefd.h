#pragma once

#include <unistd.h>

// A file descriptor closed when it goes; -1 holds none.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : theFd(fd)
    {
    }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept
        : theFd(other.release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return theFd; }
    bool isValid() const { return theFd >= 0; }
    // Gives the descriptor up without closing it.
    int release()
    {
        const int fd = theFd;
        theFd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (theFd >= 0)
            ::close(theFd);
        theFd = fd;
    }

private:
    int theFd = -1;
};
