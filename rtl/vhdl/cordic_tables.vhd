-- cordic_tables: the engine's tables of each member of the family whose
-- tables are written here (the same members as the Verilog modules'), and
-- the look-ups the VHDL modules make at elaboration.  VHDL-2008.
library ieee;
use ieee.numeric_std.all;

package cordic_tables is
    type cordic_natural_array is array (natural range <>) of natural;
    -- One member: value bits W, angle bits P, steps N, where x starts (the
    -- gain) and arctan(2^-i) in angle units for each step i (0 beyond N).
    type cordic_member is record
        value_bits : natural;
        angle_bits : natural;
        steps      : natural;
        gain       : natural;
        arc_tan    : cordic_natural_array(0 to 31);
    end record;
    type cordic_member_array is array (natural range <>) of cordic_member;

    -- cordic-rtl-constants: begin
    -- The engine's tables of each member.  Written by cordic-rtl-constants
    -- (rtl/constants.cpp) from the engine's formats: do not edit;
    -- regenerate with
    --   cmake --build --preset release --target rtl_constants
    -- (the members are rtl_members in rtl/CMakeLists.txt).  ctest's
    -- rtl_constants_current fails when these lines and the engine differ.
    constant CORDIC_MEMBERS : cordic_member_array := (
        0 => (16, 16, 14, 9949, (8192, 4836, 2555, 1297, 651, 326, 163, 81, 41, 20, 10, 5, 3, 1, others => 0)),
        1 => (12, 12, 10, 622, (512, 302, 160, 81, 41, 20, 10, 5, 3, 1, others => 0)),
        2 => (18, 18, 16, 39797, (32768, 19344, 10221, 5188, 2604, 1303, 652, 326, 163, 81, 41, 20,
            10, 5, 3, 1, others => 0)),
        3 => (20, 20, 18, 159188, (131072, 77376, 40884, 20753, 10417, 5213, 2607, 1304, 652, 326,
            163, 81, 41, 20, 10, 5, 3, 1, others => 0))
    );
    -- cordic-rtl-constants: end

    -- Whether W/P/N is a member written above.
    function cordic_is_member(value_bits, angle_bits, steps : natural) return boolean;
    -- Its tables; the elaboration fails for one that is not.
    function cordic_member_of(value_bits, angle_bits, steps : natural) return cordic_member;
end package;

package body cordic_tables is
    function cordic_is_member(value_bits, angle_bits, steps : natural) return boolean is
    begin
        for k in CORDIC_MEMBERS'range loop
            if CORDIC_MEMBERS(k).value_bits = value_bits and CORDIC_MEMBERS(k).angle_bits = angle_bits and
               CORDIC_MEMBERS(k).steps = steps then
                return true;
            end if;
        end loop;
        return false;
    end function;

    function cordic_member_of(value_bits, angle_bits, steps : natural) return cordic_member is
    begin
        for k in CORDIC_MEMBERS'range loop
            if CORDIC_MEMBERS(k).value_bits = value_bits and CORDIC_MEMBERS(k).angle_bits = angle_bits and
               CORDIC_MEMBERS(k).steps = steps then
                return CORDIC_MEMBERS(k);
            end if;
        end loop;
        report "cordic: the member " & integer'image(value_bits) & "/" & integer'image(angle_bits) & "/" &
               integer'image(steps) & " is not written in cordic_tables; add it to rtl_members and " &
               "build the target rtl_constants" severity failure;
        return CORDIC_MEMBERS(CORDIC_MEMBERS'low);
    end function;
end package body;
