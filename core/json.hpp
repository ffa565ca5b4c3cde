#pragma once

#include <nlohmann/json.hpp>

namespace kestrune {

// Key order is part of what the interface sees and of the files the program
// writes, so answers and stored documents keep insertion order.
using Json = nlohmann::ordered_json;

// A request as it arrives. An ordered object finds each key by a linear
// search, so reading an object of n keys into one costs n² comparisons (half
// a million keys fit in a request body); nothing in a request depends on its
// key order, so requests are read into sorted objects instead. Converting one
// into a Json costs the same n² again: decoders read values out of it and
// build their answers afresh.
using RequestJson = nlohmann::json;

}  // namespace kestrune
