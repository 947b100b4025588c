// A recording stand-in for the progress of windowless work (core/unitProgress.h): what each bar was
// asked to show and every box, in order. Counters add up over the fake's whole life.
#pragma once

#include "core/unitProgress.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingProgress : public core::Progress {
public:
    struct BarLog {
        int64_t maximum = -1; // of the last start
        int64_t position = 0; // where the bar stands now
        int starts = 0, steps = 0, moves = 0;
        std::vector<std::string> captions; // Caption() calls, in order
    };
    BarLog file, total;
    std::vector<std::string> starts; // every start: "file 12 caption" / "total 12 caption"
    std::vector<std::string> errors, plain;
    std::vector<std::string> boxes; // both kinds, in order
    int stops = 0, keepAlives = 0;

    BarLog &Of(core::Bar bar) { return bar == core::Bar::kFile ? file : total; }

    void Start(core::Bar bar, int64_t maximum, const std::string &caption) override {
        BarLog &b = Of(bar);
        b.maximum = maximum;
        b.position = 0;
        ++b.starts;
        starts.push_back(std::string(bar == core::Bar::kFile ? "file " : "total ") + std::to_string(maximum) +
                         " " + caption);
    }
    void Step(core::Bar bar) override {
        ++Of(bar).steps;
        ++Of(bar).position;
    }
    void Move(core::Bar bar, int64_t position, int64_t maximum) override {
        BarLog &b = Of(bar);
        ++b.moves;
        b.position = position;
        if (maximum != 0)
            b.maximum = maximum;
    }
    void Caption(core::Bar bar, const std::string &caption) override { Of(bar).captions.push_back(caption); }
    void Stop() override { ++stops; }
    void KeepAlive() override { ++keepAlives; }
    void ErrorBox(const std::string &text) override {
        errors.push_back(text);
        boxes.push_back(text);
    }
    void PlainBox(const std::string &text) override {
        plain.push_back(text);
        boxes.push_back(text);
    }
    // The offer to stop: its caption while offered (empty when withdrawn), what pressing it calls, and
    // every change ("offer <caption>" / "withdraw").
    std::string cancelCaption;
    std::function<void()> cancel;
    std::vector<std::string> cancelOffers;
    void OfferCancel(const std::string &caption, std::function<void()> fn) override {
        cancelCaption = fn ? caption : std::string();
        cancel = std::move(fn);
        cancelOffers.push_back(cancel ? "offer " + caption : "withdraw");
    }
    // Presses the offered button, as the window's event loop would.
    bool PressCancel() {
        if (!cancel)
            return false;
        const std::function<void()> press = cancel;
        press();
        return true;
    }
};

} // namespace testsupport
