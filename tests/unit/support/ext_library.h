// The extended interface as a host sees it: the built shared library loaded
// into the test process, its functions found by name. Each test runs in a
// process of its own, so each starts from a freshly loaded, empty library.
#pragma once

#include <dlfcn.h>

#include "viapath_ext.h"

namespace viapath::testing_ext {

// Owns one dlopen handle and holds a typed pointer for each listed function. The pointers are null
// until open() fills them, and they must not be called once the object is gone, because its
// destructor closes the library. A test that gets false from open() may find some pointers set and
// others null.
struct ExtLibrary {
    void* handle = nullptr;
// First meaning of the macro: it declares a member. For stp it gives decltype(&::stp) stp =
// nullptr, so the pointer type follows the declaration in the header and a changed signature
// reaches the tests at compile time. The :: is needed because the member has the same name as the
// function. decltype does not evaluate its operand, so the test binary needs no definition of the
// function to link.
#define VIAPATH_EXT_FUNCTION(name) decltype(&::name) name = nullptr;
// The single list of functions, expanded once for the members and once for the lookups, so that a
// name added here gets both. The inner macro is replaced only where the list is used, with the
// definition in force at that point, which is why it can be defined twice with different bodies.
// An entry must be declared at global scope and exported by the library under exactly this
// spelling, since the lookup uses the name as text. Every line but the last needs its trailing
// backslash.
#define VIAPATH_EXT_FUNCTIONS                                                                      \
    VIAPATH_EXT_FUNCTION(InsLink)                                                                  \
    VIAPATH_EXT_FUNCTION(stp)                                                                      \
    VIAPATH_EXT_FUNCTION(stps)                                                                     \
    VIAPATH_EXT_FUNCTION(pi)                                                                       \
    VIAPATH_EXT_FUNCTION(pv)                                                                       \
    VIAPATH_EXT_FUNCTION(SaveStpFile)                                                              \
    VIAPATH_EXT_FUNCTION(viapath_version)                                                          \
    VIAPATH_EXT_FUNCTION(viapath_last_error)                                                       \
    VIAPATH_EXT_FUNCTION(viapath_has_node)                                                         \
    VIAPATH_EXT_FUNCTION(viapath_tree_link)                                                        \
    VIAPATH_EXT_FUNCTION(viapath_default_threads)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_matrix_rows)                                                      \
    VIAPATH_EXT_FUNCTION(viapath_matrix)                                                           \
    VIAPATH_EXT_FUNCTION(viapath_save_table)                                                       \
    VIAPATH_EXT_FUNCTION(viapath_set_coords)                                                       \
    VIAPATH_EXT_FUNCTION(viapath_load_coords)                                                      \
    VIAPATH_EXT_FUNCTION(viapath_node_coords)                                                      \
    VIAPATH_EXT_FUNCTION(viapath_nearest_node)                                                     \
    VIAPATH_EXT_FUNCTION(ReadTopoFile)                                                             \
    VIAPATH_EXT_FUNCTION(LinkID)                                                                   \
    VIAPATH_EXT_FUNCTION(viapath_network_create)                                                   \
    VIAPATH_EXT_FUNCTION(viapath_network_destroy)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_default_network)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_network_add_links)                                                \
    VIAPATH_EXT_FUNCTION(viapath_net_ins_link)                                                     \
    VIAPATH_EXT_FUNCTION(viapath_net_stp)                                                          \
    VIAPATH_EXT_FUNCTION(viapath_net_stps)                                                         \
    VIAPATH_EXT_FUNCTION(viapath_net_pi)                                                           \
    VIAPATH_EXT_FUNCTION(viapath_net_pv)                                                           \
    VIAPATH_EXT_FUNCTION(viapath_net_link_id)                                                      \
    VIAPATH_EXT_FUNCTION(viapath_net_pos_to_id)                                                    \
    VIAPATH_EXT_FUNCTION(viapath_net_read_topo_file)                                               \
    VIAPATH_EXT_FUNCTION(viapath_net_save_stp_file)                                                \
    VIAPATH_EXT_FUNCTION(viapath_net_has_node)                                                     \
    VIAPATH_EXT_FUNCTION(viapath_net_tree_link)                                                    \
    VIAPATH_EXT_FUNCTION(viapath_net_matrix_rows)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_net_matrix)                                                       \
    VIAPATH_EXT_FUNCTION(viapath_net_save_table)                                                   \
    VIAPATH_EXT_FUNCTION(viapath_net_set_coords)                                                   \
    VIAPATH_EXT_FUNCTION(viapath_net_load_coords)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_net_node_coords)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_net_nearest_node)                                                 \
    VIAPATH_EXT_FUNCTION(viapath_net_read_topology)                                                \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_build)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_destroy)                                                \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_save)                                                   \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_load)                                                   \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_distance)                                               \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_route)                                                  \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_one_to_many)                                            \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_matrix)                                                 \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_matches_stp)                                            \
    VIAPATH_EXT_FUNCTION(viapath_hierarchy_route_distances)                                        \
    VIAPATH_EXT_FUNCTION(viapath_net_within)                                                       \
    VIAPATH_EXT_FUNCTION(viapath_within)                                                           \
    VIAPATH_EXT_FUNCTION(viapath_read_topology)
    // Expands to the member declarations. The macro is undefined right after, so that open() can
    // give it its second meaning.
    VIAPATH_EXT_FUNCTIONS
#undef VIAPATH_EXT_FUNCTION

    // false when the library or any function is missing.
    bool open() {
        // RTLD_NOW resolves the library's undefined symbols during the load, so an unresolved
        // function shows up here as a null handle and not in the middle of a test at its first
        // call. RTLD_LOCAL keeps the library's symbols out of the lookup for objects loaded later,
        // so the tests reach its functions through the pointers below.
        handle = dlopen(VIAPATH_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        // With no handle there is nothing to look up: the pointers stay null and the destructor
        // has nothing to close.
        if (handle == nullptr) return false;
        // Stays true only while each lookup so far has found its function.
        bool all = true;
// Second meaning of the macro: it looks the name up and stores the result. For pv it assigns
// dlsym(handle, "pv") to pv, cast to the member's own type, and then clears all if the result is
// null. The cast is unchecked at run time, so the header and the built library must agree on the
// signatures. A failed lookup does not end the sequence, so the remaining pointers are still
// filled and the null ones show which names were not found.
#define VIAPATH_EXT_FUNCTION(name)                                                                 \
    name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));                                 \
    all = all && name != nullptr;
        // Expands to one lookup and one check per listed function, in list order.
        VIAPATH_EXT_FUNCTIONS
#undef VIAPATH_EXT_FUNCTION
        return all;
    }
    // Runs also after an open() that found the library but not all of its functions, so the handle
    // is released in that case too. The test for null covers an object that was never opened or
    // whose load failed.
    ~ExtLibrary() {
        if (handle) dlclose(handle);
    }
};
#undef VIAPATH_EXT_FUNCTIONS

}  // namespace viapath::testing_ext
