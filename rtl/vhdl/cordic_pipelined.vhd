-- cordic_pipelined (VHDL-2008): the same module as rtl/cordic_pipelined.v,
-- port for port and clock for clock: the engine's sine and cosine as a
-- pipeline, one angle a clock, for any member whose tables cordic_tables
-- holds.  Gives exactly what the engine's member gives, for every angle.
--
-- Generics: VALUE_BITS (W), ANGLE_BITS (P), STEPS (N): the member; the
-- elaboration fails on one not in cordic_tables.
-- Ports (synchronous to the rising edge of clk), as the Verilog module's:
--   rst            synchronous, whatever ce is: clears the valid bits only
--   ce             clock enable: while '0' every register holds and no
--                  angle is taken
--   in_valid       in_angle is an angle to turn this clock
--   in_angle       the angle, 2^P to a turn
--   out_valid      out_sin and out_cos hold the results of an angle
--   out_sin        sine, two's complement, one = 2^(W-2); changes only with
--                  out_valid
--   out_cos        cosine, the same
-- Latency: N + 1 enabled clocks; one angle every clock, in order.
--
-- Stage 1 folds the angle and takes step 0; stage k + 1 takes step k (1 to
-- N - 1), written as the rule states it; stage N + 1 unfolds into the
-- outputs.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.cordic_tables.all;

entity cordic_pipelined is
    generic (
        VALUE_BITS : positive := 16;
        ANGLE_BITS : positive := 16;
        STEPS      : positive := 14
    );
    port (
        clk       : in  std_logic;
        rst       : in  std_logic;
        ce        : in  std_logic;
        in_valid  : in  std_logic;
        in_angle  : in  std_logic_vector(ANGLE_BITS - 1 downto 0);
        out_valid : out std_logic;
        out_sin   : out std_logic_vector(VALUE_BITS - 1 downto 0);
        out_cos   : out std_logic_vector(VALUE_BITS - 1 downto 0)
    );
end entity;

architecture rtl of cordic_pipelined is
    constant MEMBER  : cordic_member := cordic_member_of(VALUE_BITS, ANGLE_BITS, STEPS);
    constant V       : natural := VALUE_BITS;
    constant W       : natural := ANGLE_BITS - 2;
    constant N       : natural := STEPS;
    constant GAIN    : signed(V - 1 downto 0) := to_signed(MEMBER.gain, V);
    constant A0      : signed(W - 1 downto 0) := to_signed(MEMBER.arc_tan(0), W + 1)(W - 1 downto 0);
    constant QUARTER : unsigned(W downto 0) := shift_left(to_unsigned(1, W + 1), W);

    type values is array (1 to N) of signed(V - 1 downto 0);
    type angles is array (1 to N) of signed(W - 1 downto 0);
    -- Stage k holds the rotation after k steps and its angle's signs.
    signal x, y      : values;
    signal z         : angles;
    signal neg_cos   : std_logic_vector(1 to N);
    signal neg_sin   : std_logic_vector(1 to N);
    signal valid     : std_logic_vector(1 to N + 1) := (others => '0');
begin
    out_valid <= valid(N + 1);

    process (clk)
        variable quadrant : unsigned(1 downto 0);
        variable low, r   : unsigned(W downto 0);
        variable a        : signed(W - 1 downto 0);
    begin
        if rising_edge(clk) then
            if ce = '1' then
                -- Stage 1: the fold and step 0.
                quadrant := unsigned(in_angle(ANGLE_BITS - 1 downto ANGLE_BITS - 2));
                low      := '0' & unsigned(in_angle(ANGLE_BITS - 3 downto 0));
                if quadrant(0) = '1' then
                    r := QUARTER - low;
                else
                    r := low;
                end if;
                x(1) <= GAIN;
                if r = 0 then
                    y(1) <= -GAIN;
                    z(1) <= -A0;
                else
                    y(1) <= GAIN;
                    z(1) <= A0 - signed(r(W - 1 downto 0));
                end if;
                neg_cos(1) <= quadrant(1) xor quadrant(0);
                neg_sin(1) <= quadrant(1);
                -- Stages 2 to N: step k.
                for k in 1 to N - 1 loop
                    a := to_signed(MEMBER.arc_tan(k), W);
                    if z(k) < 0 then
                        x(k + 1) <= x(k) - shift_right(y(k), k);
                        y(k + 1) <= y(k) + shift_right(x(k), k);
                        z(k + 1) <= z(k) + a;
                    else
                        x(k + 1) <= x(k) + shift_right(y(k), k);
                        y(k + 1) <= y(k) - shift_right(x(k), k);
                        z(k + 1) <= z(k) - a;
                    end if;
                    neg_cos(k + 1) <= neg_cos(k);
                    neg_sin(k + 1) <= neg_sin(k);
                end loop;
                -- Stage N + 1: the unfold, for an angle only.
                if valid(N) = '1' and rst = '0' then
                    if neg_cos(N) = '1' then
                        out_cos <= std_logic_vector(-x(N));
                    else
                        out_cos <= std_logic_vector(x(N));
                    end if;
                    if neg_sin(N) = '1' then
                        out_sin <= std_logic_vector(-y(N));
                    else
                        out_sin <= std_logic_vector(y(N));
                    end if;
                end if;
            end if;
            if rst = '1' then
                valid <= (others => '0');
            elsif ce = '1' then
                valid <= in_valid & valid(1 to N);
            end if;
        end if;
    end process;
end architecture;
