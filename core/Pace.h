#pragma once

// The length of the program's own pauses: a form that loads its data a moment after it is shown, a
// notice that blinks, a panel that slides, a chart that grows step by step, a progress bar's tick, a
// message shown a moment after the main window. Each asks here for its length in ms; in the program
// that is the length it names. Time limits on a server or the network are not such pauses: they have
// setters of their own.
namespace pace {

// `nominalMs` times the factor, at least 1 ms when `nominalMs` is not 0 (a repeating timer of 0 ms
// would run at every turn of the event loop); `nominalMs` itself while the factor is 1.
int ms(int nominalMs);

// The factor of every pause asked for from now on: 1 unless set otherwise (tests run the pauses short).
double factor();
void setFactor(double factor);

// Sets the factor for as long as it lives and then puts the previous one back.
class ScopedFactor
{
public:
    explicit ScopedFactor(double factor);
    ~ScopedFactor();
    ScopedFactor(const ScopedFactor&) = delete;
    ScopedFactor& operator=(const ScopedFactor&) = delete;

private:
    double m_previous;
};

} // namespace pace
