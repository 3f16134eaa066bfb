#include "framework/updater/progress_pacer.h"

#include <glib.h>

namespace ostrel::framework::updater {

ProgressPacer::ProgressPacer(Send send, std::chrono::milliseconds interval)
    : send_(std::move(send)), interval_(interval) {}

ProgressPacer::~ProgressPacer() {
    if (timer_)
        g_source_remove(timer_);
}

void ProgressPacer::add(std::uint64_t bytes) {
    pending_ += bytes;
    if (timer_)
        return;
    const auto since = std::chrono::steady_clock::now() - last_sent_;
    if (!sent_any_ || since >= interval_)
        return send_now();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(interval_ - since);
    timer_ = g_timeout_add(static_cast<guint>(wait.count()), on_timer, this);
}

void ProgressPacer::flush() {
    if (timer_) {
        g_source_remove(timer_);
        timer_ = 0;
    }
    if (pending_)
        send_now();
}

int ProgressPacer::on_timer(void* self) {
    auto* pacer = static_cast<ProgressPacer*>(self);
    pacer->timer_ = 0;
    pacer->send_now();
    return G_SOURCE_REMOVE;
}

void ProgressPacer::send_now() {
    const std::uint64_t bytes = pending_;
    pending_ = 0;
    sent_any_ = true;
    last_sent_ = std::chrono::steady_clock::now();
    send_(bytes);
}

}  // namespace ostrel::framework::updater
