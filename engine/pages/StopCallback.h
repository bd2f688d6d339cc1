#pragma once

// The stop poll of every long loop: called with 0 and its context, true when the run must stop.
using StopCallback = bool (*)(int, void*);

// Whoever holds a run's stop poll: asks it, keeps its answer in the engine's stop flag and
// returns it. Lets the page layer poll without knowing what holds the poll.
class IStopPoll {
public:
    virtual ~IStopPoll() = default;
    virtual bool PollStop() const = 0;
};
