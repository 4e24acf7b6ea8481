#pragma once

#include "qtx2gui/platform/chart/ChartApi.h"
#include "qtx2gui/source/graph/PEAnnotation.h"

#include <cstdint>
#include <string>
#include <vector>

// A bounded list of annotations, turned into the parallel arrays the chart takes as properties. The list
// never owns its annotations: their creator deletes them.
class PEAnnotationList {
public:
    // Characters of the text buffer per slot: a text of up to 47 characters, a separator and the end.
    static constexpr int TEXT_PER_SLOT = 49;

    PEAnnotationList() = default;
    virtual ~PEAnnotationList() = default;
    PEAnnotationList(const PEAnnotationList&) = delete;
    PEAnnotationList& operator=(const PEAnnotationList&) = delete;

    // Reallocates when n differs (the arrays included), then empties the ring with n null slots.
    void setCapacity(int n);
    // Empties the ring; the annotations are not touched.
    void clear();
    // False for null, when full or without storage.
    virtual bool add(PEAnnotation* p_ann);
    // The i-th oldest annotation; null beyond the count.
    virtual PEAnnotation* item(int i) const;
    virtual int getLength() const { return count_; }
    virtual int getCapacity() const { return capacity_; }

    // Writes the arrays to the chart (nothing without a control or without storage).
    virtual void apply(ChartApi& chart, ChartHandle h) = 0;

    // The arrays as the last fill made them.
    const std::vector<int>& colours() const { return colours_; }
    const std::string& texts() const { return texts_; }
    int textSize() const { return textSize_; }

protected:
    virtual void allocate(int n);
    // Zeroes the arrays, then fills colour, text and position entries of every non-null item in order.
    virtual void fill();
    virtual void setColourEntry(int i, int length, const PEAnnotation* p_ann);
    virtual void setTextEntry(int i, int length, const PEAnnotation* p_ann);
    virtual void setPositionEntry(int i, int length, const PEAnnotation* p_ann) = 0;
    // Appends to the text buffer, never beyond its size.
    void appendText(const std::string& s);

private:
    std::vector<PEAnnotation*> ring_;
    int capacity_ = 0;
    int count_ = 0;
    int head_ = 0;
    int tail_ = 0;
    std::vector<int> colours_;
    std::string texts_;
    int textSize_ = 0;
};

// Annotations at points of the graph: their types (0 while disabled), x and y.
class PEGraphAnnotationList : public PEAnnotationList {
public:
    PEGraphAnnotationList() = default;
    explicit PEGraphAnnotationList(int capacity) { setCapacity(capacity); }

    PEGraphAnnotation* graphItem(int i) const { return static_cast<PEGraphAnnotation*>(item(i)); }
    // Accepts graph annotations only.
    bool add(PEAnnotation* p_ann) override;
    bool add(PEGraphAnnotation* p_ann) { return PEAnnotationList::add(p_ann); }

    void apply(ChartApi& chart, ChartHandle h) override;

    const std::vector<int>& types() const { return types_; }
    const std::vector<double>& xs() const { return x_; }
    const std::vector<double>& ys() const { return y_; }

protected:
    void allocate(int n) override;
    void fill() override;
    void setTextEntry(int i, int length, const PEAnnotation* p_ann) override;
    void setPositionEntry(int i, int length, const PEAnnotation* p_ann) override;

private:
    std::vector<int> types_;
    std::vector<double> x_;
    std::vector<double> y_;
};

// Annotations on the x axis: their x values.
class PEXAxisAnnotationList : public PEAnnotationList {
public:
    PEXAxisAnnotationList() = default;
    explicit PEXAxisAnnotationList(int capacity) { setCapacity(capacity); }

    void apply(ChartApi& chart, ChartHandle h) override;

    const std::vector<double>& xs() const { return x_; }

protected:
    void allocate(int n) override;
    void fill() override;
    void setPositionEntry(int i, int length, const PEAnnotation* p_ann) override;

private:
    std::vector<double> x_;
};
