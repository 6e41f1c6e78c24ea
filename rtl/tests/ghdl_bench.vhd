-- The GHDL test bench of the VHDL modules: all 65,536 angles, offered back
-- to back, through cordic_pipelined or cordic_iterative (ITERATIVE), every
-- result compared with the golden vectors of cordic-report (VECTORS: one
-- 8-digit hex word a line, sine in bits 31:16, cosine in 15:0, line n for
-- angle n, after "//" comment lines), and the latency of every angle and
-- the clocks between angles taken checked against LATENCY and PERIOD, as
-- the Verilog benches check them.  Prints the first differing angles and
-- one closing line: how many angles equal the vectors, or how many differ.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use std.textio.all;

entity ghdl_bench is
    generic (
        ITERATIVE : boolean  := false;
        VECTORS   : string   := "golden.result.hex";
        LATENCY   : positive := 15;
        PERIOD    : positive := 1
    );
end entity;

architecture bench of ghdl_bench is
    constant COUNT : natural := 65536;
    signal clk       : std_logic := '0';
    signal rst       : std_logic := '1';
    signal in_valid  : std_logic := '0';
    signal in_ready  : std_logic;
    signal in_angle  : std_logic_vector(15 downto 0) := (others => '0');
    signal out_valid : std_logic;
    signal out_sin   : std_logic_vector(15 downto 0);
    signal out_cos   : std_logic_vector(15 downto 0);
    signal finished  : boolean := false;

    type words is array (0 to COUNT - 1) of std_logic_vector(31 downto 0);
    type clocks is array (0 to COUNT - 1) of natural;

    procedure say(text : string) is
        variable l : line;
    begin
        write(l, text);
        writeline(output, l);
    end procedure;
begin
    clk <= not clk after 5 ns when not finished;

    iterative_module : if ITERATIVE generate
        dut : entity work.cordic_iterative
            port map (clk => clk, rst => rst, ce => '1', in_valid => in_valid, in_ready => in_ready,
                      in_angle => in_angle, out_valid => out_valid, out_sin => out_sin, out_cos => out_cos);
    else generate
        in_ready <= not rst;
        dut : entity work.cordic_pipelined
            port map (clk => clk, rst => rst, ce => '1', in_valid => in_valid, in_angle => in_angle,
                      out_valid => out_valid, out_sin => out_sin, out_cos => out_cos);
    end generate;

    run : process
        file vectors_file  : text;
        variable status    : file_open_status;
        variable l         : line;
        variable golden    : words;
        variable taken_at  : clocks;
        variable lines     : natural := 0;
        variable next_one  : natural := 0;
        variable received  : natural := 0;
        variable differing : natural := 0;
        variable timing    : natural := 0;
        variable clock     : natural := 0;
        variable took      : boolean;
        variable word      : std_logic_vector(31 downto 0);
    begin
        file_open(status, vectors_file, VECTORS, read_mode);
        assert status = open_ok report "cannot open " & VECTORS severity failure;
        while not endfile(vectors_file) and lines < COUNT loop
            readline(vectors_file, l);
            if l'length > 0 and l(l'low) /= '/' then
                hread(l, golden(lines));
                lines := lines + 1;
            end if;
        end loop;
        assert lines = COUNT report VECTORS & ": not 65,536 words" severity failure;

        wait until rising_edge(clk);
        wait until rising_edge(clk);
        wait for 1 ns;
        rst <= '0';
        while received < COUNT and clock < 20 * COUNT loop
            if next_one < COUNT then
                in_valid <= '1';
                in_angle <= std_logic_vector(to_unsigned(next_one, 16));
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
                        say("angle " & integer'image(next_one) & " taken " &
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
                    if clock + 1 - taken_at(received) /= LATENCY then
                        if timing < 3 then
                            say("angle " & integer'image(received) & " came out after " &
                                integer'image(clock + 1 - taken_at(received)) & " clocks, not " &
                                integer'image(LATENCY));
                        end if;
                        timing := timing + 1;
                    end if;
                    word := out_sin & out_cos;
                    if word /= golden(received) then
                        if differing < 10 then
                            say("angle " & integer'image(received) & ": sine " &
                                integer'image(to_integer(signed(out_sin))) & " cosine " &
                                integer'image(to_integer(signed(out_cos))) & ", the vectors give " &
                                integer'image(to_integer(signed(golden(received)(31 downto 16)))) & " " &
                                integer'image(to_integer(signed(golden(received)(15 downto 0)))));
                        end if;
                        differing := differing + 1;
                    end if;
                    received := received + 1;
                end if;
            end if;
        end loop;

        if received < COUNT then
            say("only " & integer'image(received) & " of 65536 angles came out in " & integer'image(clock) &
                " clocks");
        elsif differing > 0 then
            say(integer'image(differing) & " of 65536 angles differ from the golden vectors");
        elsif timing > 0 then
            say(integer'image(timing) & " angles taken or given out of time");
        else
            say("65536 of 65536 angles equal to the golden vectors, in " & integer'image(clock) & " clocks");
        end if;
        finished <= true;
        wait;
    end process;
end architecture;
