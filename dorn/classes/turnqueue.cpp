#include "turnqueue.h"

namespace dorn {

bool TurnQueue::Take(Ticket &ticket) {
    std::lock_guard lock(mutex_);
    if (closed_)
        return false;
    ticket = next_++;
    return true;
}

TurnQueue::Ticket TurnQueue::TakeLast() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    return next_++;
}

bool TurnQueue::TryTakeTurn(Ticket &ticket) {
    std::lock_guard lock(mutex_);
    if (closed_ || serving_ != next_)
        return false;
    ticket = next_++;
    return true;
}

void TurnQueue::Wait(Ticket ticket) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return serving_ == ticket; });
}

bool TurnQueue::WaitLast(Ticket last, std::chrono::milliseconds timeout, std::function<void()> release) {
    std::unique_lock lock(mutex_);
    if (turn_.wait_for(lock, timeout, [&] { return serving_ == last; }))
        return true;
    release_ = std::move(release);
    releaseAt_ = last;
    return false;
}

void TurnQueue::End(Ticket ticket) {
    std::function<void()> release;
    {
        std::lock_guard lock(mutex_);
        if (serving_ == ticket) {
            ++serving_;
            release = AdvanceLocked();
            turn_.notify_all();
        }
    }
    if (release)
        release();
}

void TurnQueue::End(Ticket ticket, const std::function<void()> &last) {
    std::function<void()> release;
    {
        std::lock_guard lock(mutex_);
        last();
        if (serving_ == ticket) {
            ++serving_;
            release = AdvanceLocked();
            turn_.notify_all();
        }
    }
    if (release)
        release();
}

void TurnQueue::Cancel(Ticket ticket) {
    std::function<void()> release;
    {
        std::lock_guard lock(mutex_);
        if (serving_ == ticket) {
            ++serving_;
            release = AdvanceLocked();
            turn_.notify_all();
        } else if (ticket > serving_) {
            cancelled_.insert(ticket);
        }
    }
    if (release)
        release();
}

bool TurnQueue::Busy() {
    std::lock_guard lock(mutex_);
    return serving_ != next_;
}

std::function<void()> TurnQueue::AdvanceLocked() {
    while (!cancelled_.empty() && *cancelled_.begin() == serving_) {
        cancelled_.erase(cancelled_.begin());
        ++serving_;
    }
    std::function<void()> release;
    if (release_ && serving_ == releaseAt_)
        release.swap(release_);
    return release;
}

} // namespace dorn
