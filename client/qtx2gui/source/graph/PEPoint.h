#pragma once

// A point of a graph in graph units.
struct PEPoint {
    float x = 0.0f;
    float y = 0.0f;

    PEPoint() = default;
    PEPoint(float px, float py) : x(px), y(py) {}

    bool operator==(const PEPoint&) const = default;
};
