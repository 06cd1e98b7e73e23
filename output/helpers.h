#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace zel {

constexpr int kHelpers = 3;  // threads besides the caller's

// Threads for the parts of an encode that can run side by side, started at the first encode and
// then kept, parked: under Wine starting and ending three threads took 1.5 ms, as long as a
// 1080p screen's whole encode. run(job) has up to kHelpers of them call job besides the caller and
// returns when every call has returned; the job shares its work out itself, so a helper that wakes
// late finds nothing left. When no thread can be started, or another encode has them, the caller
// does it all. What a call throws (memory short) is thrown to run's caller, once every call has
// returned.
class Helpers {
public:
    static Helpers& shared();
    void run(const std::function<void()>& job);
    // Calls part(0) ... part(n - 1), each once, on the helpers and the caller.
    void runParts(int n, const std::function<void(int)>& part);

private:
    void start();
    void park();
    std::mutex inUse_;  // held by the encode whose job the helpers run
    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void()>* job_ = nullptr;
    std::exception_ptr thrown_;  // the first a helper's call threw in this job
    unsigned generation_ = 0;
    int wanted_ = 0, taken_ = 0, running_ = 0;
    int threads_ = 0;
    bool failed_ = false;
};

}  // namespace zel
