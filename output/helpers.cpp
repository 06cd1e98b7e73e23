#include "output/helpers.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace zel {

Helpers& Helpers::shared() {
    static Helpers* helpers = new Helpers;  // never destroyed: the parked threads end with the process
    return *helpers;
}

void Helpers::run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> mine(inUse_, std::try_to_lock);
    if (mine.owns_lock()) start();
    if (!mine.owns_lock() || threads_ == 0) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> l(m_);
        job_ = &job, wanted_ = threads_, taken_ = 0, ++generation_;
        thrown_ = nullptr;
    }
    wake_.notify_all();
    // A throw here (memory short) must still wait for the helpers: the job lives in the caller's
    // frame. Whatever was thrown first, here or on a helper, goes on to the caller.
    std::exception_ptr thrown;
    try {
        job();
    } catch (...) {
        thrown = std::current_exception();
    }
    std::unique_lock<std::mutex> l(m_);
    wanted_ = taken_;  // those not awake yet keep sleeping
    done_.wait(l, [&] { return running_ == 0; });
    job_ = nullptr;
    if (!thrown) thrown = thrown_;
    thrown_ = nullptr;
    l.unlock();
    if (thrown) std::rethrow_exception(thrown);
}

void Helpers::runParts(int n, const std::function<void(int)>& part) {
    std::atomic<int> next{0};
    // After a throw the parts not yet taken are left: the caller gets the throw, not their results.
    const std::function<void()> job = [&] {
        try {
            for (int i; (i = next.fetch_add(1)) < n;) part(i);
        } catch (...) {
            next = n;
            throw;
        }
    };
    if (n > 1) run(job);
    else job();
}

void Helpers::start() {
    if (threads_ == kHelpers || failed_) return;
    try {
        for (; threads_ < kHelpers; ++threads_) std::thread([this] { park(); }).detach();
    } catch (const std::system_error&) {
        failed_ = true;
    }
}

void Helpers::park() {
    std::unique_lock<std::mutex> l(m_);
    unsigned seen = generation_;
    for (;;) {
        wake_.wait(l, [&] { return generation_ != seen && taken_ < wanted_; });
        seen = generation_;
        ++taken_, ++running_;
        const std::function<void()>* job = job_;
        l.unlock();
        std::exception_ptr thrown;
        try {
            (*job)();
        } catch (...) {
            thrown = std::current_exception();
        }
        l.lock();
        if (thrown && !thrown_) thrown_ = thrown;
        if (--running_ == 0) done_.notify_all();
    }
}

}  // namespace zel
