#pragma once
// The time a render has left, estimated from its pace once the pace holds:
// start-up's slow first frames and a guess from a moment's work are never
// shown.
class TimeLeft {
public:
    explicit TimeLeft(long total) : total(total) {}
    // The work done (out of total) seconds after the start.
    void Sample(double seconds, long done);
    // True once an estimate is worth showing; stays true.
    bool Settled() const { return settled; }
    // The estimate at the last sample, in whole seconds.
    long Seconds() const { return left; }

private:
    long total;
    bool based = false, settled = false;
    double baseSeconds = 0.0;
    long baseDone = 0;
    double lastSeconds = 0.0, lastEstimate = -1.0;
    long left = 0;
};
