/*
 * Keeps one record per handle, made by create() and erased by destroy(), and finds it again
 * through find(). Calls that set something add their log line before they look up the record, so a
 * call on an unknown handle still shows in the log but stores nothing. Reads answer false for an
 * unknown handle and, apart from storeProps(), leave no log line. Tests steer the answers by
 * raising the fail flags or by writing straight into a record. A property block made from one
 * control can be loaded into the next, which is how settings outlive a handle.
 */
#pragma once

#include "qtx2gui/platform/chart/ChartApi.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <vector>

// A chart library that records every call in order as a line of text and keeps what it was given, so
// that reads (null data, ranges, cursor, key record) answer as a control would. Property blocks carry the
// text and int properties set on the control.
class FakeChart : public ChartApi {
public:
    // The maps are keyed by property id. A single int is kept as a list of one, so getInts() reads
    // it the same way as a real list.
    struct Control {
        int type = 0;
        int id = 0;
        ChartRect rect;
        std::map<int, std::vector<int>> ints;
        std::map<int, std::vector<double>> doubles;
        std::map<int, std::string> texts;
        std::map<int, std::map<int, std::string>> indexed;
        std::map<std::pair<int, int>, std::pair<float, float>> points;  // (subset, point) -> (x, y)
        bool visible = true;
    };

    std::vector<std::string> log;
    std::map<ChartHandle, Control> controls;
    // While set, create() logs its line and returns 0 without using up a handle.
    bool failCreate = false;
    bool failStore = false;
    // Handles count up from 100 and are not reused, so a recreated control is told apart from the
    // old one, and 0 stays free to mean failure.
    ChartHandle next = 100;
    // What customize() sets on the control, as the user would in the dialog.
    std::string customTitle = "User title";

    // Gives the shortest text that reads back as the same double: -99999.0 becomes "-99999" and
    // 2.5 stays "2.5". Expected log lines depend on this form. to_chars writes no terminator, so
    // the string is built up to r.ptr.
    static std::string num(double v)
    {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }

    // The pointer stays valid until that control is destroyed, because adding other entries to a
    // std::map does not move existing ones.
    Control* find(ChartHandle h)
    {
        auto it = controls.find(h);
        return it == controls.end() ? nullptr : &it->second;
    }
    const Control* find(ChartHandle h) const
    {
        auto it = controls.find(h);
        return it == controls.end() ? nullptr : &it->second;
    }

    // The calls of the log that start with `prefix`.
    std::vector<std::string> calls(const std::string& prefix) const
    {
        // The match is on plain text, so "point" collects the x and the y lines alike, and an
        // empty prefix returns the whole log.
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.compare(0, prefix.size(), prefix) == 0)
                out.push_back(l);
        return out;
    }

    ChartHandle create(int objectType, const ChartRect& rect, const ChartParent&, int controlId) override
    {
        log.push_back("create " + std::to_string(objectType) + " " + std::to_string(controlId));
        if (failCreate)
            return 0;
        const ChartHandle h = next++;
        Control c;
        c.type = objectType;
        c.id = controlId;
        c.rect = rect;
        controls[h] = c;
        return h;
    }
    void destroy(ChartHandle h) override
    {
        log.push_back("destroy");
        controls.erase(h);
    }
    bool isWindow(ChartHandle h) const override { return find(h) != nullptr; }
    void moveWindow(ChartHandle, int x, int y, int w, int hgt, bool repaint) override
    {
        // Only the log shows a move; the rect in the record stays the one given to create().
        log.push_back("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(hgt) + (repaint ? " repaint" : ""));
    }
    void show(ChartHandle h, bool visible) override
    {
        log.push_back(visible ? "show" : "hide");
        if (Control* c = find(h))
            c->visible = visible;
    }
    void setInt(ChartHandle h, int prop, int value) override
    {
        log.push_back("int " + std::to_string(prop) + " " + std::to_string(value));
        if (Control* c = find(h))
            c->ints[prop] = {value};
    }
    void setText(ChartHandle h, int prop, const std::string& text) override
    {
        log.push_back("text " + std::to_string(prop) + " " + text);
        if (Control* c = find(h))
            c->texts[prop] = text;
    }
    void setTextAt(ChartHandle h, int prop, int index, const std::string& text) override
    {
        log.push_back("text " + std::to_string(prop) + "[" + std::to_string(index) + "] " + text);
        if (Control* c = find(h))
            c->indexed[prop][index] = text;
    }
    void setDoubles(ChartHandle h, int prop, std::span<const double> values) override
    {
        std::string l = "doubles " + std::to_string(prop);
        for (double v : values)
            l += " " + num(v);
        log.push_back(l);
        if (Control* c = find(h))
            c->doubles[prop].assign(values.begin(), values.end());
    }
    void setInts(ChartHandle h, int prop, std::span<const int> values) override
    {
        std::string l = "ints " + std::to_string(prop);
        for (int v : values)
            l += " " + std::to_string(v);
        log.push_back(l);
        if (Control* c = find(h))
            c->ints[prop].assign(values.begin(), values.end());
    }
    void setPointValue(ChartHandle h, int prop, int subset, int point, float value) override
    {
        log.push_back("point " + std::to_string(prop) + " " + std::to_string(subset) + " " +
                      std::to_string(point) + " " + num(value));
        if (Control* c = find(h)) {
            // Property 2135 fills the x half and any other id the y half. A new pair starts as (0,
            // 0), so the half not yet written reads as 0.
            auto& p = c->points[{subset, point}];
            (prop == 2135 ? p.first : p.second) = value;
        }
    }
    bool getInts(ChartHandle h, int prop, std::span<int> values) const override
    {
        const Control* c = find(h);
        if (!c)
            return false;
        auto it = c->ints.find(prop);
        // Too few stored values make the read fail and leave the output untouched; surplus ones
        // are ignored. With three stored values a span of two gets the first two.
        if (it == c->ints.end() || it->second.size() < values.size())
            return false;
        std::copy_n(it->second.begin(), values.size(), values.begin());
        return true;
    }
    bool getDoubles(ChartHandle h, int prop, std::span<double> values) const override
    {
        const Control* c = find(h);
        if (!c)
            return false;
        auto it = c->doubles.find(prop);
        if (it == c->doubles.end() || it->second.size() < values.size())
            return false;
        std::copy_n(it->second.begin(), values.size(), values.begin());
        return true;
    }
    void refresh(ChartHandle) override { log.push_back("refresh"); }
    void customize(ChartHandle h) override
    {
        log.push_back("customize");
        // Written straight into the record, so the log holds "customize" but no "text 2105" line.
        // The new title reaches another control only through storeProps() and loadProps().
        if (Control* c = find(h))
            c->texts[2105] = customTitle;
    }
    bool pixelToData(ChartHandle h, int px, int py, double& x, double& y) const override
    {
        if (!find(h))
            return false;
        // Ten pixels make one unit and y is flipped, whatever the control's size: pixel (25, 40)
        // is (2.5, -4.0).
        x = px / 10.0;
        y = -py / 10.0;
        return true;
    }
    bool dataToPixel(ChartHandle h, double x, double y, int& px, int& py) const override
    {
        if (!find(h))
            return false;
        // The cast drops the fraction, so 2.5 gives 25 while 0.29 gives 2.
        px = static_cast<int>(x * 10);
        py = static_cast<int>(-y * 10);
        return true;
    }
    // The block lists "id=text" lines of the text properties and "#id=value" lines of the int ones.
    bool storeProps(ChartHandle h, std::vector<std::uint8_t>& block) const override
    {
        // The interface declares this call const, so the log can only be extended through the
        // cast. The line is written even if storing then fails.
        const_cast<FakeChart*>(this)->log.push_back("store");
        const Control* c = find(h);
        if (!c || failStore)
            return false;
        // The maps are sorted by id, so equal settings give equal blocks, for example "2105=User
        // title" followed by "#2115=0". Doubles, indexed texts and points are not part of the
        // block.
        std::string s;
        for (const auto& [id, t] : c->texts)
            s += std::to_string(id) + "=" + t + "\n";
        // Only the first value of a list is kept, so a longer list comes back as a single int.
        for (const auto& [id, v] : c->ints)
            if (!v.empty())
                s += "#" + std::to_string(id) + "=" + std::to_string(v[0]) + "\n";
        block.assign(s.begin(), s.end());
        return true;
    }
    bool loadProps(ChartHandle h, const std::vector<std::uint8_t>& block) override
    {
        log.push_back("load");
        Control* c = find(h);
        if (!c)
            return false;
        const std::string s(block.begin(), block.end());
        std::size_t pos = 0;
        // Entries from the block overwrite those of the same id, and others in the record stay.
        // Each line, the last included, must end with a newline as storeProps() writes it, because
        // the loop steps on from that position.
        while (pos < s.size()) {
            const std::size_t end = s.find('\n', pos);
            const std::string line = s.substr(pos, end - pos);
            // The first '=' splits the line, so a text may contain further ones: "2105=a=b" yields
            // "a=b". For "#2115=3" the id is cut out between the '#' and the '='.
            const std::size_t eq = line.find('=');
            if (line[0] == '#')
                c->ints[std::stoi(line.substr(1, eq - 1))] = {std::stoi(line.substr(eq + 1))};
            else
                c->texts[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
            pos = end + 1;
        }
        return true;
    }
};
