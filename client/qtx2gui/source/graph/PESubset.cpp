/*
 * Builds a series from one of three argument sets; the four-argument form alone gives it an id,
 * and whatever a form leaves out stays 0.
 */
#include "qtx2gui/source/graph/PESubset.h"

PESubset::PESubset(const std::string& title, int capacity, int units, int fund, int harm, int state)
    : title_(title), points_(capacity), units_(units), fund_(fund), harm_(harm), state_(state)
{}

PESubset::PESubset(const std::string& title, int capacity, int units, int id)
    : title_(title), points_(capacity), id_(id), units_(units)
{}

PESubset::PESubset(const std::string& title, int capacity, int units, int fund, int state)
    : title_(title), points_(capacity), units_(units), fund_(fund), state_(state)
{}
