#pragma once

#include <clocale>
#include <string>

// Sets the process's locale, as a host may, and restores the one before at the end.
// Whether the locale exists shows in isSet().
class ScopedLocale
{
public:
    explicit ScopedLocale (const char* name)
        : previous (std::setlocale (LC_ALL, nullptr)),
          set (std::setlocale (LC_ALL, name) != nullptr)
    {
    }

    ~ScopedLocale() { std::setlocale (LC_ALL, previous.c_str()); }

    ScopedLocale (const ScopedLocale&) = delete;
    ScopedLocale& operator= (const ScopedLocale&) = delete;

    bool isSet() const { return set; }

    // Whether the system has the locale: some, such as C.UTF-8 on older glibc, may be missing.
    static bool exists (const char* name) { return ScopedLocale (name).isSet(); }

private:
    std::string previous;
    bool set;
};
