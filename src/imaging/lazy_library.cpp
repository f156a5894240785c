/*
 * Opens a shared library the first time it is needed and looks up its functions by name, keeping a
 * readable reason when either step fails. load() does the opening once under a once flag, and
 * symbol() and problem() both call it first, so the library is never opened twice. On Unix the
 * handle is a dlopen handle; elsewhere it is a QLibrary allocated on the heap.
 */
#include "imaging/lazy_library.h"

#include <QLibrary>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace corvane {

bool LazyLibrary::load()
{
    // Concurrent first callers wait here until the one running the lambda returns, so m_handle and
    // m_problem are set before any of them reads them.
    std::call_once(m_once, [this] {
#if defined(Q_OS_UNIX)
        // Its own namespace of symbols, resolved as they are first called.
        m_handle = dlopen(m_soname, RTLD_LAZY | RTLD_LOCAL);
        if (!m_handle) {
            const char* why = dlerror();
            m_problem = QStringLiteral("%1 cannot be opened: %2")
                            .arg(QString::fromLatin1(m_soname), why ? QString::fromLocal8Bit(why) : QString());
        }
#else
        auto* library = new QLibrary(QString::fromLatin1(m_soname));
        if (library->load()) {
            m_handle = library;
        } else {
            m_problem = QStringLiteral("%1 cannot be opened: %2").arg(QString::fromLatin1(m_soname), library->errorString());
            delete library;
        }
#endif
    });
    return m_handle != nullptr;
}

void* LazyLibrary::symbol(const char* name)
{
    if (!load())
        return nullptr;
#if defined(Q_OS_UNIX)
    void* f = dlsym(m_handle, name);
#else
    void* f = reinterpret_cast<void*>(static_cast<QLibrary*>(m_handle)->resolve(name));
#endif
    // The first missing function is the one reported; later misses leave the message as it is.
    if (!f && m_problem.isEmpty())
        m_problem = QStringLiteral("%1 has no function %2").arg(QString::fromLatin1(m_soname), QString::fromLatin1(name));
    return f;
}

QString LazyLibrary::problem()
{
    load();
    return m_problem;
}

} // namespace corvane
