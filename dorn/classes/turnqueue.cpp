/*
 * Hands out increasing tickets and serves them strictly in order. next_ is the next ticket to give
 * out and serving_ is the one whose turn it is. Each call takes mutex_. End and Cancel advance
 * serving_ and wake the waiters in Wait. Cancelled future tickets are stored in cancelled_ and
 * skipped by AdvanceLocked.
 */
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
    // serving_ == next_ means no ticket is outstanding, so the new ticket equals serving_ and its
    // turn starts at once.
    if (closed_ || serving_ != next_)
        return false;
    ticket = next_++;
    return true;
}

void TurnQueue::Wait(Ticket ticket) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return serving_ == ticket; });
}

void TurnQueue::End(Ticket ticket) {
    std::lock_guard lock(mutex_);
    // An End for a ticket that does not hold the turn does nothing.
    if (serving_ == ticket) {
        ++serving_;
        AdvanceLocked();
        turn_.notify_all();
    }
}

void TurnQueue::End(Ticket ticket, const std::function<void()> &last) {
    std::lock_guard lock(mutex_);
    // last runs under the lock and whether or not this ticket holds the turn.
    last();
    if (serving_ == ticket) {
        ++serving_;
        AdvanceLocked();
        turn_.notify_all();
    }
}

void TurnQueue::Cancel(Ticket ticket) {
    std::lock_guard lock(mutex_);
    if (serving_ == ticket) {
        ++serving_;
        AdvanceLocked();
        turn_.notify_all();
    } else if (ticket > serving_) {
        cancelled_.insert(ticket);
    }
}

bool TurnQueue::Busy() {
    std::lock_guard lock(mutex_);
    return serving_ != next_;
}

void TurnQueue::AdvanceLocked() {
    // The set is ordered, so only its smallest element can equal serving_. Consecutive cancelled
    // tickets are skipped in one pass.
    while (!cancelled_.empty() && *cancelled_.begin() == serving_) {
        cancelled_.erase(cancelled_.begin());
        ++serving_;
    }
}

} // namespace dorn
