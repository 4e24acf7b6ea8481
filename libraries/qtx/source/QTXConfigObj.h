#pragma once

#include "marncomm/source/MCSerializable.h"

class Properties;

// Base of the receiver's configuration objects. Each concrete class keeps its fields and one re-entrant
// CriticalSection that every multi-field operation and every setter holds for the whole call, writes its
// big-endian packet form (serialize / deserialize / size) and its text property form (the three operations
// below).
//
// Rules every subclass follows:
//  - the bag is required (a null bag is a programming error);
//  - setDefaultProps enters each top-level key with its default text, replacing what is there;
//  - toProps writes every field under its key, adding absent keys;
//  - fromProps reads every key with the class's default text as the fallback and clamps counts and codes;
//  - copy forwards to the class's operator=; self-assignment changes nothing.
class QTXConfigObj : public MCConfigObj {
public:
    ~QTXConfigObj() override = default;

    virtual void setDefaultProps(Properties* p_props) = 0;
    virtual void toProps(Properties* p_props) = 0;
    virtual void fromProps(Properties* p_props) = 0;
};
