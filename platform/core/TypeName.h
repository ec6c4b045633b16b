// The readable, unqualified name of a type ("ESCacheMgr"), for objects named after their type.
#pragma once

#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

namespace plat {

inline std::string Demangle(const char* mangled) {
    int status = 0;
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : mangled;
    std::free(raw);
    return name;
}

template <class T> std::string TypeName() {
    std::string full = Demangle(typeid(T).name());
    size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

} // namespace plat
