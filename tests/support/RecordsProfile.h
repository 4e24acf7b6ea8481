// The profile the option records of a test program use. RecordsProfile.cpp, linked into a test program, defines
// for that whole program the profile of the records outside a thread's own (Persistent::ThreadProfile): the one a
// test gave, else the application's (the program's own).
#pragma once

class AppProfile;

namespace recordsprofile {

// From now on the records use `p_profile` (null: the application's profile).
void set(AppProfile* p_profile);

}  // namespace recordsprofile
