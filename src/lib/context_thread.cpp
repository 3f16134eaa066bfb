/*
 * Builds the application context on a separate thread with an 8 MiB stack. The builder reaches the
 * thread through a stack-local Job, and the caller moves the result out of it after joining.
 */
#include "lib/context_thread.h"

#include <pthread.h>

#include <optional>

#include "framework/fatal.h"
#include "platform/spawn.h"

namespace ostrel::lib {

namespace {

constexpr std::size_t kStackBytes = 8 * 1024 * 1024;

struct Job {
    // A reference is enough because the caller joins before returning, so the Job and the builder
    // outlive the thread.
    const std::function<framework::AppContext()>& build;
    std::optional<framework::AppContext> result;
};

void* run_job(void* data) {
    pthread_setname_np(pthread_self(), "app-context");
    auto* job = static_cast<Job*>(data);
    job->result.emplace(job->build());
    return nullptr;
}

}  // namespace

framework::AppContext build_on_context_thread(const std::function<framework::AppContext()>& build) {
    Job job{build, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    int rc = pthread_create(&thread, &attributes, run_job, &job);
    pthread_attr_destroy(&attributes);
    if (rc != 0)
        framework::fatal("unable to create thread with 8MiB stack: " + platform::os_error_text(rc));
    // Joining makes the thread's write of result visible before it is read below.
    pthread_join(thread, nullptr);
    return std::move(*job.result);
}

}  // namespace ostrel::lib
