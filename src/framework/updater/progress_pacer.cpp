/*
 * Throttles progress reports: add accumulates bytes into pending_, and send_or_wait either sends
 * at once, when nothing was sent yet or an interval has passed since last_sent_, or arms a single
 * GLib timeout for the remainder. on_timer reruns that decision instead of sending blindly. The
 * destructor removes a pending timeout so its callback cannot reach a destroyed pacer.
 */
#include "framework/updater/progress_pacer.h"

#include <glib.h>

namespace ostrel::framework::updater {

ProgressPacer::ProgressPacer(Send send, std::chrono::milliseconds interval, Clock now)
    : send_(std::move(send)), interval_(interval), now_(std::move(now)) {}

ProgressPacer::~ProgressPacer() {
    if (timer_)
        g_source_remove(timer_);
}

void ProgressPacer::add(std::uint64_t bytes) {
    pending_ += bytes;
    send_or_wait();
}

void ProgressPacer::send_or_wait() {
    const auto since = now_() - last_sent_;
    if (!sent_any_ || since >= interval_) {
        if (timer_) {
            g_source_remove(timer_);
            timer_ = 0;
        }
        return send_now();
    }
    if (timer_)
        return;
    // Rounded up so the timer is not due before the interval ends: 50 ms with 12.3 ms elapsed
    // waits 38 ms.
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
    // Cleared first because returning G_SOURCE_REMOVE destroys this source, and its id must not be
    // removed again.
    pacer->timer_ = 0;
    pacer->send_or_wait();
    return G_SOURCE_REMOVE;
}

void ProgressPacer::send_now() {
    const std::uint64_t bytes = pending_;
    pending_ = 0;
    sent_any_ = true;
    last_sent_ = now_();
    send_(bytes);
}

}  // namespace ostrel::framework::updater
