// The routine's RTL modules, one file each, nothing to include: the list
// for a tool's file-list option (verilator -F rtl/files.f reads the names
// relative to this file).  Add the one you instantiate, or both.
cordic_pipelined.v
cordic_iterative.v
