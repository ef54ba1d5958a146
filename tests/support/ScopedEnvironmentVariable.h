#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport
{
/** Sets an environment variable for its lifetime; the previous value (or its absence) comes back after. */
struct ScopedEnvironmentVariable
{
    ScopedEnvironmentVariable (const char* nameToSet, const std::string& value)
        : name (nameToSet)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        set (value.c_str());
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            set (previous->c_str());
        else
            unset();
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    // Windows' C library has no setenv; an empty value removes the variable there.
    void set (const char* value) const
    {
#if defined(_WIN32)
        _putenv_s (name, value);
#else
        setenv (name, value, 1);
#endif
    }

    void unset() const
    {
#if defined(_WIN32)
        _putenv_s (name, "");
#else
        unsetenv (name);
#endif
    }

    const char* name;
    std::optional<std::string> previous;
};
} // namespace testsupport
