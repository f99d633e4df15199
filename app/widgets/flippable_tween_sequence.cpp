/*
 * Turns a progress value into a piecewise linear output and picks the timing for a container's
 * opening or closing. The constructor sums the weights once, and transform walks the items to find
 * the one whose share of the time holds t. The ContainerTransform functions look at the last and
 * current status to choose between plain and mirrored timing.
 */
#include "widgets/flippable_tween_sequence.h"

#include <algorithm>

#include "widgets/route_motion.h"

FlippableTweenSequence::FlippableTweenSequence(std::vector<Item> items) : m_items(std::move(items))
{
    for (const auto &item : m_items)
        m_total += item.weight;
}

double FlippableTweenSequence::transform(double t) const
{
    if (m_items.empty())
        return 0;
    t = std::clamp(t, 0.0, 1.0);
    if (t >= 1.0)
        return m_items.back().end;
    double start = 0;
    for (const auto &item : m_items) {
        const double span = item.weight / m_total;
        // The last item takes whatever is left, as rounding in the summed spans could end just
        // short of t. For openOpacity at t = 0.3 the second item starts at 0.2 with span 0.2, so
        // local is 0.5 and the result 0.5.
        if (t < start + span || &item == &m_items.back()) {
            const double local = span > 0 ? (t - start) / span : 1.0;
            return item.begin + (item.end - item.begin) * std::clamp(local, 0.0, 1.0);
        }
        start += span;
    }
    return m_items.back().end;
}

const FlippableTweenSequence &FlippableTweenSequence::flipped() const
{
    if (!m_flipped) {
        std::vector<Item> items = m_items;
        const std::size_t n = items.size();
        for (std::size_t i = 0; i < n; ++i)
            items[i].weight = m_items[n - 1 - i].weight;
        // Weights 0.2, 0.2, 0.6 become 0.6, 0.2, 0.2, so the flipped openOpacity stays 0 until 0.6
        // and reaches 1 at 0.8.
        m_flipped = std::make_shared<FlippableTweenSequence>(std::move(items));
    }
    return *m_flipped;
}

FlippableTweenSequence FlippableTweenSequence::closedOpacity() { return FlippableTweenSequence({{1, 1, 1}}); }

FlippableTweenSequence FlippableTweenSequence::openOpacity()
{
    return FlippableTweenSequence({{0, 0, 0.2}, {0, 1, 0.2}, {1, 1, 0.6}});
}

FlippableTweenSequence FlippableTweenSequence::colorMix()
{
    return FlippableTweenSequence({{0, 0, 0.2}, {0, 1, 0.2}, {1, 1, 0.6}});
}

namespace ContainerTransform {

bool interrupted(Status last, Status current)
{
    auto running = [](Status s) { return s == Status::forward || s == Status::reverse; };
    return running(last) && running(current);
}

double curvedRect(double t, Status status, bool wasInterrupted)
{
    // An interrupted close keeps the plain curve, so the rectangle does not jump at the moment the
    // direction turns.
    if (status == Status::reverse && !wasInterrupted)
        return 1.0 - RouteMotion::standardCurve(1.0 - t);
    return RouteMotion::standardCurve(t);
}

bool useFlipped(Status status, bool wasInterrupted)
{
    return status == Status::reverse && !wasInterrupted;
}

} // namespace ContainerTransform
