-- The GHDL test bench of the VHDL modules: the angles of a member
-- (VALUE_BITS/ANGLE_BITS/STEPS; all 2^P of them, or every STRIDE-th),
-- offered back to back, through cordic_pipelined or cordic_iterative
-- (ITERATIVE), every result compared with the golden vectors of
-- cordic-report, and the latency of every angle and the clocks between
-- angles taken checked against LATENCY and PERIOD, as the Verilog benches
-- check them.  The vectors are $readmemh memory files ("//" comment lines,
-- then line n for angle n): for the default member VECTORS, one 8-digit
-- word a line, sine in bits 31:16, cosine in 15:0; for another member
-- SINES and COSINES, one word of VALUE_BITS bits a line each.  Prints the
-- first differing angles and one closing line: how many angles equal the
-- vectors, or how many differ.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use std.textio.all;

entity ghdl_bench is
    generic (
        ITERATIVE  : boolean  := false;
        VALUE_BITS : positive := 16;
        ANGLE_BITS : positive := 16;
        STEPS      : positive := 14;
        VECTORS    : string   := "golden.result.hex";
        SINES      : string   := "";
        COSINES    : string   := "";
        STRIDE     : positive := 1;
        LATENCY    : positive := 15;
        PERIOD     : positive := 1
    );
end entity;

architecture bench of ghdl_bench is
    constant V      : positive := VALUE_BITS;
    constant TURN   : positive := 2 ** ANGLE_BITS;
    -- The angles offered: 0, STRIDE, 2 STRIDE, ... below a turn.
    constant COUNT  : positive := (TURN + STRIDE - 1) / STRIDE;
    signal clk       : std_logic := '0';
    signal rst       : std_logic := '1';
    signal in_valid  : std_logic := '0';
    signal in_ready  : std_logic;
    signal in_angle  : std_logic_vector(ANGLE_BITS - 1 downto 0) := (others => '0');
    signal out_valid : std_logic;
    signal out_sin   : std_logic_vector(V - 1 downto 0);
    signal out_cos   : std_logic_vector(V - 1 downto 0);
    signal finished  : boolean := false;

    -- Results as unsigned numbers: the value's V bits, two's complement.
    type numbers is array (0 to TURN - 1) of natural;
    type clocks is array (0 to COUNT - 1) of natural;
    type numbers_access is access numbers;
    type clocks_access is access clocks;

    procedure say(text : string) is
        variable l : line;
    begin
        write(l, text);
        writeline(output, l);
    end procedure;

    -- Reads a memory file of TURN words of DIGITS hex digits into high and
    -- low: the word's bits above the lowest V into high (only for the
    -- default member's packed words), its lowest V bits into low.
    procedure load(path : string; digits : positive; high, low : inout numbers_access) is
        file memory       : text;
        variable status   : file_open_status;
        variable l        : line;
        variable word     : std_logic_vector(4 * digits - 1 downto 0);
        variable lines    : natural := 0;
    begin
        file_open(status, memory, path, read_mode);
        assert status = open_ok report "cannot open " & path severity failure;
        while not endfile(memory) and lines < TURN loop
            readline(memory, l);
            if l'length > 0 and l(l'low) /= '/' then
                hread(l, word);
                low(lines) := to_integer(unsigned(word(V - 1 downto 0)));
                if high /= null then
                    high(lines) := to_integer(unsigned(word(2 * V - 1 downto V)));
                end if;
                lines := lines + 1;
            end if;
        end loop;
        file_close(memory);
        assert lines = TURN report path & ": not " & integer'image(TURN) & " words" severity failure;
    end procedure;

    function signed_image(value : natural) return string is
    begin
        return integer'image(to_integer(signed(to_unsigned(value, V))));
    end function;
begin
    clk <= not clk after 5 ns when not finished;

    iterative_module : if ITERATIVE generate
        dut : entity work.cordic_iterative
            generic map (VALUE_BITS => VALUE_BITS, ANGLE_BITS => ANGLE_BITS, STEPS => STEPS)
            port map (clk => clk, rst => rst, ce => '1', in_valid => in_valid, in_ready => in_ready,
                      in_angle => in_angle, out_valid => out_valid, out_sin => out_sin, out_cos => out_cos);
    else generate
        in_ready <= not rst;
        dut : entity work.cordic_pipelined
            generic map (VALUE_BITS => VALUE_BITS, ANGLE_BITS => ANGLE_BITS, STEPS => STEPS)
            port map (clk => clk, rst => rst, ce => '1', in_valid => in_valid, in_angle => in_angle,
                      out_valid => out_valid, out_sin => out_sin, out_cos => out_cos);
    end generate;

    run : process
        -- On the heap: 2^20 angles do not fit a process's stack.
        variable sine_of   : numbers_access := new numbers;
        variable cosine_of : numbers_access := new numbers;
        variable taken_at  : clocks_access := new clocks;
        variable next_one  : natural := 0;
        variable received  : natural := 0;
        variable differing : natural := 0;
        variable timing    : natural := 0;
        variable clock     : natural := 0;
        variable took      : boolean;
        variable angle     : natural;
        variable none      : numbers_access := null;
    begin
        if SINES = "" then
            load(VECTORS, 8, sine_of, cosine_of);
        else
            load(SINES, (V + 3) / 4, none, sine_of);
            load(COSINES, (V + 3) / 4, none, cosine_of);
        end if;

        wait until rising_edge(clk);
        wait until rising_edge(clk);
        wait for 1 ns;
        rst <= '0';
        while received < COUNT and clock < (PERIOD + 1) * COUNT + 4 * LATENCY loop
            if next_one < COUNT then
                in_valid <= '1';
                in_angle <= std_logic_vector(to_unsigned(next_one * STRIDE, ANGLE_BITS));
            else
                in_valid <= '0';
            end if;
            wait for 1 ns;
            took := in_valid = '1' and in_ready = '1';
            wait until rising_edge(clk);
            clock := clock + 1;
            wait for 1 ns;
            if took then
                taken_at(next_one) := clock;
                if next_one > 0 and clock - taken_at(next_one - 1) /= PERIOD then
                    if timing < 3 then
                        say("angle " & integer'image(next_one * STRIDE) & " taken " &
                            integer'image(clock - taken_at(next_one - 1)) & " clocks after the one before, not " &
                            integer'image(PERIOD));
                    end if;
                    timing := timing + 1;
                end if;
                next_one := next_one + 1;
            end if;
            if out_valid = '1' then
                if received >= next_one then
                    say("out_valid with no angle in flight");
                    timing := timing + 1;
                else
                    angle := received * STRIDE;
                    if clock + 1 - taken_at(received) /= LATENCY then
                        if timing < 3 then
                            say("angle " & integer'image(angle) & " came out after " &
                                integer'image(clock + 1 - taken_at(received)) & " clocks, not " &
                                integer'image(LATENCY));
                        end if;
                        timing := timing + 1;
                    end if;
                    if to_integer(unsigned(out_sin)) /= sine_of(angle) or
                       to_integer(unsigned(out_cos)) /= cosine_of(angle) then
                        if differing < 10 then
                            say("angle " & integer'image(angle) & ": sine " &
                                integer'image(to_integer(signed(out_sin))) & " cosine " &
                                integer'image(to_integer(signed(out_cos))) & ", the vectors give " &
                                signed_image(sine_of(angle)) & " " & signed_image(cosine_of(angle)));
                        end if;
                        differing := differing + 1;
                    end if;
                    received := received + 1;
                end if;
            end if;
        end loop;

        if received < COUNT then
            say("only " & integer'image(received) & " of " & integer'image(COUNT) & " angles came out in " &
                integer'image(clock) & " clocks");
        elsif differing > 0 then
            say(integer'image(differing) & " of " & integer'image(COUNT) & " angles differ from the golden vectors");
        elsif timing > 0 then
            say(integer'image(timing) & " angles taken or given out of time");
        else
            say(integer'image(COUNT) & " of " & integer'image(COUNT) & " angles equal to the golden vectors, in " &
                integer'image(clock) & " clocks");
        end if;
        if STRIDE > 1 then
            say("(the angles that are multiples of " & integer'image(STRIDE) & ", of " & integer'image(TURN) & ")");
        end if;
        finished <= true;
        wait;
    end process;
end architecture;
