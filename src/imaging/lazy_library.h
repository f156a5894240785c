#pragma once

// Libraries that only some commands need (the Fourier transforms of large
// blurs, QR codes, JPEG pictures) are opened when first used, not when the
// program starts: every library the program is linked with is mapped and
// relocated before main(), and each one is searched for every symbol of the
// libraries loaded after it, which together cost the designer's start-up
// more than a million instructions for code it does not run.

#include <QString>

#include <mutex>

namespace corvane {

class LazyLibrary {
public:
    // `soname`: the name the system's loader knows the library by
    // ("libfftw3f.so.3"), as found when the program was built.
    explicit LazyLibrary(const char* soname) : m_soname(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library the first time (from any thread); false when it
    // cannot be opened.
    bool load();

    // Sets `function` to the library's function `name`; false (and null)
    // when the library or the function is missing.
    template <class Function>
    bool resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

    // Why the library cannot be used, for a message: "libqrencode.so.4
    // cannot be opened: <the system's reason>".
    QString problem();

private:
    void* symbol(const char* name);

    const char* m_soname;
    std::once_flag m_once;
    void* m_handle = nullptr;
    QString m_problem;
};

} // namespace corvane
