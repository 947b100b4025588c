// Hands out turns on one device in the order in which they were asked for.
//
// A request takes a ticket in the exported function, on the caller's thread, so that two requests
// made one after the other run in that order whatever their worker threads do. The worker waits
// for its ticket's turn and ends it when done; a ticket whose worker never ran is cancelled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>

namespace dorn {

class TurnQueue {
public:
    using Ticket = uint64_t;

    // Takes the next ticket; false when the queue is closed (the device is being destroyed).
    bool Take(Ticket &ticket);
    // Takes the next ticket and closes the queue behind it: no ticket is handed out after it.
    Ticket TakeLast();
    // Takes a ticket only when nobody holds or waits for a turn; true with the turn held.
    bool TryTakeTurn(Ticket &ticket);
    // Blocks until the ticket's turn has come.
    void Wait(Ticket ticket);
    // Waits up to timeout for the turn of the last ticket (see TakeLast); true when it came. Else
    // release is kept and run once by the End or Cancel that brings the turn to that ticket, after
    // the queue's lock is released: it may delete the queue's owner.
    bool WaitLast(Ticket last, std::chrono::milliseconds timeout, std::function<void()> release);
    // Ends the turn of the ticket that holds it. Touches nothing of the queue after its lock is
    // released, so the owner may be destroyed by the next holder (or by the release of WaitLast).
    void End(Ticket ticket);
    // Ends the turn and runs last (which must not block) in one step: nobody sees the turn free
    // before last has run, and the next holder starts only after it.
    void End(Ticket ticket, const std::function<void()> &last);
    // Gives up a ticket whose turn was never waited for.
    void Cancel(Ticket ticket);
    // True while a ticket is held or waiting; takes only the queue's own short lock.
    bool Busy();

private:
    // Moves past cancelled tickets; returns the release of WaitLast when the turn has reached it.
    std::function<void()> AdvanceLocked();

    std::mutex mutex_;
    std::condition_variable turn_;
    Ticket next_ = 0;
    Ticket serving_ = 0;
    bool closed_ = false;
    std::set<Ticket> cancelled_;
    std::function<void()> release_;
    Ticket releaseAt_ = 0;
};

} // namespace dorn
