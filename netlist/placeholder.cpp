// The netlist compiler library; its sources are added file by file.
namespace qv {}
