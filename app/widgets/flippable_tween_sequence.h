#pragma once

#include <memory>
#include <optional>
#include <vector>

// A weighted sequence of linear tweens over 0..1: each item takes a share of the time in
// proportion to its weight. `flipped` keeps the tweens in order with the weights reversed (item
// i takes the weight of item n - 1 - i), which gives the way back of the container transform its
// reversed fade timing.
class FlippableTweenSequence
{
public:
    struct Item
    {
        double begin = 0;
        double end = 0;
        double weight = 1;
    };

    explicit FlippableTweenSequence(std::vector<Item> items);

    double transform(double t) const;
    // Computed once and kept.
    const FlippableTweenSequence &flipped() const;
    const std::vector<Item> &items() const { return m_items; }

    // The fade variant's sequences: the closed element stays opaque; the open page is hidden for
    // the first 20 %, fades in over the next 20 % and stays for the last 60 %.
    static FlippableTweenSequence closedOpacity();
    static FlippableTweenSequence openOpacity();
    // The colour sequence as a 0..1 mix from the closed colour to the open colour.
    static FlippableTweenSequence colorMix();

private:
    std::vector<Item> m_items;
    double m_total = 0;
    mutable std::shared_ptr<FlippableTweenSequence> m_flipped;
};

// The container transform's choice of curve and sequences for one frame.
namespace ContainerTransform {
enum class Status { dismissed, forward, reverse, completed };
// True when the direction changed in mid-flight (both the last and the current status run).
bool interrupted(Status last, Status current);
// The curved value of the rectangle: fast-out-slow-in; when closing the flipped curve, unless the
// flight was interrupted.
double curvedRect(double t, Status status, bool wasInterrupted);
// Whether the sequences are used flipped (an uninterrupted close).
bool useFlipped(Status status, bool wasInterrupted);
} // namespace ContainerTransform
