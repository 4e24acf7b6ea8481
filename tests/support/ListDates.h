// The date a test program's new I/O point lists are named by. ListDates.cpp, linked into a test program, defines
// that date for the whole program: the clock's local date (the program's own) until a test gives one.
#pragma once

#include <ctime>
#include <functional>

namespace listdates {

using DateSource = std::function<std::tm()>;
// From now on new lists are named by the date `source` gives (empty: the clock's). On the GUI thread.
void setToday(DateSource source);

}  // namespace listdates
