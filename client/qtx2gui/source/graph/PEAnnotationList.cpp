/*
 * Holds borrowed annotation pointers in a bounded ring and flattens them into the parallel arrays
 * that the chart takes. setCapacity must come first, since without storage add refuses and apply
 * returns early. apply refills the arrays through fill, which walks the ring from the oldest item
 * and calls the entry setters, then writes them to the control. The derived lists add their own
 * position arrays by extending allocate, fill and setPositionEntry.
 */
#include "qtx2gui/source/graph/PEAnnotationList.h"

#include "qtx2gui/platform/chart/ChartProps.h"
#include "qtx2gui/source/graph/PEAssert.h"

#include <algorithm>

void PEAnnotationList::setCapacity(int n)
{
    const int wanted = std::max(0, n);
    // The virtual call sizes the derived arrays along with the colours. Made from a list's
    // constructor, it reaches that class's own allocate. At an unchanged size the arrays are kept,
    // yet the ring is still emptied.
    if (wanted != capacity_)
        allocate(wanted);
    capacity_ = wanted;
    ring_.assign(static_cast<std::size_t>(wanted), nullptr);
    count_ = head_ = tail_ = 0;
}

void PEAnnotationList::clear()
{
    std::fill(ring_.begin(), ring_.end(), nullptr);
    count_ = head_ = tail_ = 0;
}

bool PEAnnotationList::add(PEAnnotation* p_ann)
{
    // The zero check also protects the modulo below. With capacity 3, three adds fill slots 0, 1
    // and 2, the tail wraps to 0, and a fourth is refused rather than overwriting the oldest.
    if (!p_ann || capacity_ == 0 || count_ == capacity_)
        return false;
    ring_[static_cast<std::size_t>(tail_)] = p_ann;
    tail_ = (tail_ + 1) % capacity_;
    ++count_;
    return true;
}

PEAnnotation* PEAnnotationList::item(int i) const
{
    if (i < 0 || i >= count_)
        return nullptr;
    return ring_[static_cast<std::size_t>((head_ + i) % capacity_)];
}

void PEAnnotationList::allocate(int n)
{
    colours_.assign(static_cast<std::size_t>(n), 0);
    textSize_ = TEXT_PER_SLOT * n;
    texts_.clear();
    texts_.reserve(static_cast<std::size_t>(textSize_));
}

void PEAnnotationList::fill()
{
    std::fill(colours_.begin(), colours_.end(), 0);
    texts_.clear();
    const int n = getLength();
    // The order matters for the texts, which are appended one after another rather than stored by
    // index.
    for (int i = 0; i < n; ++i) {
        const PEAnnotation* p_ann = item(i);
        if (!p_ann)
            continue;
        setColourEntry(i, n, p_ann);
        setTextEntry(i, n, p_ann);
        setPositionEntry(i, n, p_ann);
    }
}

void PEAnnotationList::setColourEntry(int i, int length, const PEAnnotation* p_ann)
{
    if (!PE_ASSERT(i < length, "n < len") || !PE_ASSERT(p_ann != nullptr, "p_ann != 0"))
        return;
    colours_[static_cast<std::size_t>(i)] = static_cast<int>(p_ann->getColour());
}

void PEAnnotationList::setTextEntry(int i, int length, const PEAnnotation* p_ann)
{
    if (!PE_ASSERT(i < length, "n < len") || !PE_ASSERT(p_ann != nullptr, "p_ann != 0"))
        return;
    if (i > 0)
        appendText("\t");
    appendText(p_ann->getText());
}

void PEAnnotationList::appendText(const std::string& s)
{
    // One character is held back for the end: one slot gives 49, so 48 are usable. The limit
    // covers the whole buffer, not each text; with 45 held, a text of 5 characters loses its last
    // 2.
    const std::size_t room = textSize_ > 0 ? static_cast<std::size_t>(textSize_ - 1) : 0;
    if (texts_.size() < room)
        texts_.append(s, 0, room - texts_.size());
}

bool PEGraphAnnotationList::add(PEAnnotation* p_ann)
{
    // The cast gives null for any other kind, which the base refuses. The static casts in the
    // entry setters below depend on this.
    return PEAnnotationList::add(dynamic_cast<PEGraphAnnotation*>(p_ann));
}

void PEGraphAnnotationList::allocate(int n)
{
    PEAnnotationList::allocate(n);
    types_.assign(static_cast<std::size_t>(n), 0);
    x_.assign(static_cast<std::size_t>(n), 0.0);
    y_.assign(static_cast<std::size_t>(n), 0.0);
}

void PEGraphAnnotationList::fill()
{
    // Must precede the base fill, which writes these arrays through setPositionEntry.
    std::fill(types_.begin(), types_.end(), 0);
    std::fill(x_.begin(), x_.end(), 0.0);
    std::fill(y_.begin(), y_.end(), 0.0);
    PEAnnotationList::fill();
}

void PEGraphAnnotationList::setTextEntry(int i, int length, const PEAnnotation* p_ann)
{
    if (!PE_ASSERT(i < length, "n < len") || !p_ann)
        return;
    if (i > 0)
        appendText("\t");
    const auto* g = static_cast<const PEGraphAnnotation*>(p_ann);
    // A disabled annotation still contributes a space, so the tab-separated texts stay aligned
    // with the other arrays.
    appendText(g->isEnabled() ? g->getText() : std::string(" "));
}

void PEGraphAnnotationList::setPositionEntry(int i, int length, const PEAnnotation* p_ann)
{
    if (!PE_ASSERT(i < length, "n < len") || !p_ann)
        return;
    const auto* g = static_cast<const PEGraphAnnotation*>(p_ann);
    const auto k = static_cast<std::size_t>(i);
    types_[k] = g->isEnabled() ? g->getType() : 0;
    x_[k] = g->getPos().x;
    y_[k] = g->getPos().y;
}

void PEGraphAnnotationList::apply(ChartApi& chart, ChartHandle h)
{
    if (h == 0 || getCapacity() == 0)
        return;
    fill();
    // The length is used, not the capacity: with 3 items in 10 slots, 3 values of each array are
    // sent.
    const auto n = static_cast<std::size_t>(getLength());
    chart.setInt(h, e_cpGraphAnnTextSize, textSize());
    chart.setText(h, e_cpGraphAnnTexts, texts());
    chart.setInts(h, e_cpGraphAnnColours, std::span<const int>(colours().data(), n));
    chart.setInts(h, e_cpGraphAnnTypes, std::span<const int>(types_.data(), n));
    chart.setDoubles(h, e_cpGraphAnnX, std::span<const double>(x_.data(), n));
    chart.setDoubles(h, e_cpGraphAnnY, std::span<const double>(y_.data(), n));
}

void PEXAxisAnnotationList::allocate(int n)
{
    PEAnnotationList::allocate(n);
    x_.assign(static_cast<std::size_t>(n), 0.0);
}

void PEXAxisAnnotationList::fill()
{
    std::fill(x_.begin(), x_.end(), 0.0);
    PEAnnotationList::fill();
}

void PEXAxisAnnotationList::setPositionEntry(int i, int length, const PEAnnotation* p_ann)
{
    if (!PE_ASSERT(i < length, "n < len") || !p_ann)
        return;
    x_[static_cast<std::size_t>(i)] = p_ann->getPos().x;
}

void PEXAxisAnnotationList::apply(ChartApi& chart, ChartHandle h)
{
    if (h == 0 || getCapacity() == 0)
        return;
    fill();
    const auto n = static_cast<std::size_t>(getLength());
    chart.setInt(h, e_cpXAxisAnnTextSize, textSize());
    chart.setText(h, e_cpXAxisAnnTexts, texts());
    chart.setInts(h, e_cpXAxisAnnColours, std::span<const int>(colours().data(), n));
    chart.setDoubles(h, e_cpXAxisAnnX, std::span<const double>(x_.data(), n));
}
