/*
 * Spreads index ranges over a process-wide pool of threads created on first use. parallelFor cuts
 * [0, count) into equal chunks and gives Pool::run one job call per chunk. run publishes the job
 * under m_mutex and bumps a generation counter to wake the workers, then takes chunks itself; each
 * thread claims the next chunk index from an atomic counter. run returns only when the pending
 * count reaches zero, so the job, which lives on the caller's stack, outlives every use of it.
 */
#include "imaging/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace corvane {

namespace {

class Pool {
public:
    Pool()
    {
        // hardware_concurrency may return 0, hence the floor of 1; the thread count is then capped
        // at 16.
        unsigned hc = std::max(1u, std::thread::hardware_concurrency());
        // CORVANE_THREADS limits the pool (1 runs everything on the caller).
        if (const char* env = std::getenv("CORVANE_THREADS"); env && std::atoi(env) > 0)
            hc = unsigned(std::atoi(env));
        m_threads = int(std::min(hc, 16u));
        // The calling thread also works chunks, so one worker fewer than m_threads is started.
        for (int i = 1; i < m_threads; ++i)
            m_workers.emplace_back([this] { workerLoop(); });
    }
    ~Pool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_workers)
            t.join();
    }

    int threads() const { return m_threads; }

    // Runs job(c) for every chunk; an exception thrown by a chunk (out of
    // memory, say) ends no thread: the other chunks still run, and the first
    // exception caught is rethrown here afterwards.
    void run(int chunks, const std::function<void(int)>& job)
    {
        // When the lock is held by another run, or by an outer run whose chunk calls parallelFor,
        // the job runs serially on this thread instead of waiting. Waiting would deadlock in the
        // nested case.
        std::unique_lock runLock(m_runMutex, std::try_to_lock);
        if (!runLock.owns_lock() || m_threads == 1) {
            // Nested or concurrent use: do it here.
            for (int c = 0; c < chunks; ++c)
                job(c);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_job = &job;
            m_chunks = chunks;
            m_next.store(0);
            m_pending = chunks;
            m_error = nullptr;
            ++m_generation;
        }
        m_wake.notify_all();
        work();
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
        m_job = nullptr;
        if (std::exception_ptr error = std::exchange(m_error, nullptr))
            std::rethrow_exception(error);
    }

private:
    void work()
    {
        for (;;) {
            const int c = m_next.fetch_add(1);
            // A worker that wakes late may find every chunk already claimed and returns at once.
            if (c >= m_chunks)
                return;
            std::exception_ptr error;
            try {
                (*m_job.load())(c);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(m_mutex);
            if (error && !m_error)
                m_error = error;
            if (--m_pending == 0)
                m_done.notify_all();
        }
    }

    void workerLoop()
    {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                // Workers wait for a generation they have not seen, so each one takes part in a
                // given run at most once and does not spin on a finished run.
                m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
                if (m_stop)
                    return;
                seen = m_generation;
                // The job is already cleared when the run ended before this worker woke.
                if (!m_job)
                    continue;
            }
            work();
        }
    }

    int m_threads = 1;
    std::vector<std::thread> m_workers;
    std::mutex m_runMutex;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::atomic<const std::function<void(int)>*> m_job{nullptr};
    std::atomic<int> m_chunks{0};
    std::atomic<int> m_next{0};
    int m_pending = 0;
    std::exception_ptr m_error; // the first exception of the running job
    unsigned m_generation = 0;
    bool m_stop = false;
};

Pool& pool()
{
    static Pool p;
    return p;
}

} // namespace

int parallelThreads() { return pool().threads(); }

void parallelFor(int count, int minChunk, const std::function<void(int, int)>& body)
{
    if (count <= 0)
        return;
    minChunk = std::max(1, minChunk);
    const int threads = parallelThreads();
    if (threads == 1 || count < 2 * minChunk) {
        body(0, count);
        return;
    }
    // A few chunks per thread balance uneven rows.
    int chunks = std::min(count / minChunk, threads * 4);
    chunks = std::max(chunks, 1);
    const int per = (count + chunks - 1) / chunks;
    // Recomputing chunks from per drops chunks that would be empty: count 100, minChunk 1 and 16
    // threads give 64 chunks, per 2, and then 50 chunks.
    chunks = (count + per - 1) / per;
    pool().run(chunks, [&](int c) {
        const int b = c * per;
        body(b, std::min(count, b + per));
    });
}

} // namespace corvane
