// Test bench: the golden vectors' memory files as a hardware simulator reads
// them.  Every file of `cordic-report --vectors=PREFIX
// --vectors-format=readmemh` is loaded with $readmemh and each word is
// compared with the same angle's row of the CSV vectors
// (--vectors-format=csv), which is read line by line.  No latency, no
// clock: the memories are the whole design under test.
//
//   vvp readmemh_tb.vvp +prefix=PREFIX +csv=FILE.csv
//
// Prints "PASS: N words" and finishes, or stops with $fatal (exit status 1)
// after listing the first differing words.
module golden_readmemh_tb;
    localparam integer VALUE_BITS = 16;
    localparam integer ANGLE_BITS = 16;
    localparam integer ANGLES = 1 << ANGLE_BITS;
    localparam integer STEPS = 14;
    localparam integer D_BITS = 16;  // a .d.hex word: one bit a step, four hex digits
    localparam integer PER_ANGLE = 1 + STEPS;  // the start row, then each step
    localparam integer FIELDS = 6 + 4 * STEPS + 2;

    localparam [VALUE_BITS-1:0] VALUE_MASK = {VALUE_BITS{1'b1}};
    localparam [ANGLE_BITS-1:0] ANGLE_MASK = {ANGLE_BITS{1'b1}};

    reg [VALUE_BITS-1:0] sin_mem[0:ANGLES-1];
    reg [VALUE_BITS-1:0] cos_mem[0:ANGLES-1];
    reg [2*VALUE_BITS-1:0] result_mem[0:ANGLES-1];
    reg [3:0] quadrant_mem[0:ANGLES-1];
    reg [ANGLE_BITS-1:0] reduced_mem[0:ANGLES-1];
    reg [D_BITS-1:0] d_mem[0:ANGLES-1];
    reg [VALUE_BITS-1:0] x_mem[0:ANGLES*PER_ANGLE-1];
    reg [VALUE_BITS-1:0] y_mem[0:ANGLES*PER_ANGLE-1];
    reg [ANGLE_BITS-1:0] z_mem[0:ANGLES*PER_ANGLE-1];

    string prefix, csv;
    integer fd, angle, field, step, status, words, errors;
    integer row[0:FIELDS-1];
    reg [8*4096:1] line;

    // One word against its expected value; unread words are x and differ.
    task automatic check_word(input string what, input integer at, input [31:0] found, input [31:0] wanted);
        words = words + 1;
        if (found !== wanted) begin
            errors = errors + 1;
            if (errors <= 10) $display("%s angle %0d: found %h, the CSV has %h", what, at, found, wanted);
        end
    endtask

    initial begin
        if (!$value$plusargs("prefix=%s", prefix) || !$value$plusargs("csv=%s", csv))
            $fatal(1, "usage: vvp readmemh_tb.vvp +prefix=PREFIX +csv=FILE.csv");
        $readmemh({prefix, ".sin.hex"}, sin_mem);
        $readmemh({prefix, ".cos.hex"}, cos_mem);
        $readmemh({prefix, ".result.hex"}, result_mem);
        $readmemh({prefix, ".quadrant.hex"}, quadrant_mem);
        $readmemh({prefix, ".reduced.hex"}, reduced_mem);
        $readmemh({prefix, ".d.hex"}, d_mem);
        $readmemh({prefix, ".x.hex"}, x_mem);
        $readmemh({prefix, ".y.hex"}, y_mem);
        $readmemh({prefix, ".z.hex"}, z_mem);

        fd = $fopen(csv, "r");
        if (fd == 0) $fatal(1, "cannot open %s", csv);
        // The conventions (# lines), then the header naming the columns.
        status = $fgets(line, fd);
        while (status > 0 && line[8*status -: 8] == "#") status = $fgets(line, fd);
        if (status <= 0 || line[8*status -: 8] != "a") $fatal(1, "%s: no header after the comment lines", csv);

        words = 0;
        errors = 0;
        for (angle = 0; angle < ANGLES; angle = angle + 1) begin
            for (field = 0; field < FIELDS; field = field + 1) begin
                if ($fscanf(fd, "%d", row[field]) != 1) $fatal(1, "%s: row of angle %0d cut short", csv, angle);
                status = $fgetc(fd);  // the comma or the line end
            end
            if (row[0] != angle) $fatal(1, "%s: row %0d holds angle %0d", csv, angle, row[0]);
            check_word("sin.hex", angle, sin_mem[angle], row[FIELDS-2] & VALUE_MASK);
            check_word("cos.hex", angle, cos_mem[angle], row[FIELDS-1] & VALUE_MASK);
            check_word("result.hex", angle, result_mem[angle],
                       {row[FIELDS-2][VALUE_BITS-1:0], row[FIELDS-1][VALUE_BITS-1:0]});
            check_word("quadrant.hex", angle, quadrant_mem[angle], row[1]);
            check_word("reduced.hex", angle, reduced_mem[angle], row[2]);
            check_word("x.hex start", angle, x_mem[angle*PER_ANGLE], row[3] & VALUE_MASK);
            check_word("y.hex start", angle, y_mem[angle*PER_ANGLE], row[4] & VALUE_MASK);
            check_word("z.hex start", angle, z_mem[angle*PER_ANGLE], row[5] & ANGLE_MASK);
            for (step = 0; step < STEPS; step = step + 1) begin
                check_word("d.hex bit", angle, d_mem[angle][step], row[6 + 4*step]);
                check_word("x.hex step", angle, x_mem[angle*PER_ANGLE + 1 + step], row[7 + 4*step] & VALUE_MASK);
                check_word("y.hex step", angle, y_mem[angle*PER_ANGLE + 1 + step], row[8 + 4*step] & VALUE_MASK);
                check_word("z.hex step", angle, z_mem[angle*PER_ANGLE + 1 + step], row[9 + 4*step] & ANGLE_MASK);
            end
            check_word("d.hex unused bits", angle, d_mem[angle][D_BITS-1:STEPS], 0);
        end
        $fclose(fd);
        if (errors != 0) $fatal(1, "FAIL: %0d of %0d words differ from the CSV", errors, words);
        $display("PASS: %0d words", words);
        $finish;
    end
endmodule
