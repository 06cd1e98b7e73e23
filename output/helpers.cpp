#include "output/helpers.h"

#include <atomic>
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
    }
    wake_.notify_all();
    job();
    std::unique_lock<std::mutex> l(m_);
    wanted_ = taken_;  // those not awake yet keep sleeping
    done_.wait(l, [&] { return running_ == 0; });
    job_ = nullptr;
}

void Helpers::runParts(int n, const std::function<void(int)>& part) {
    std::atomic<int> next{0};
    const std::function<void()> job = [&] {
        for (int i; (i = next.fetch_add(1)) < n;) part(i);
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
        (*job)();
        l.lock();
        if (--running_ == 0) done_.notify_all();
    }
}

}  // namespace zel
