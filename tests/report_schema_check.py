# cordic-report --json against its JSON Schema (share/cordic-report.schema.json):
# the plain summary, one with an import that differs on one angle, a trace,
# both verdict checks and timing, and one with a port's per-step values that
# differ in one register; another member's report, plain, with an import
# of part of its turn one unit off, a trace, both checks and timing, and
# with its per-step values one register off; and
# --explore's table with a need and FPGA costs.  Then the schema itself must
# refuse a summary with a key that names no unit, a member's report with a
# default report's key, and an exploration row without its ENOB, so that it
# cannot pass everything.
# Run by ctest with Debian's python3 and python3-jsonschema:
#   report_schema_check.py CORDIC_REPORT SCHEMA SCRATCH_FOLDER
import copy
import json
import os
import subprocess
import sys

import jsonschema

program, schema_path, scratch = sys.argv[1:4]
os.makedirs(scratch, exist_ok=True)
with open(schema_path) as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)


def summary(*arguments, expect_status):
    run = subprocess.run([program, "--json", *arguments], capture_output=True, text=True)
    if run.returncode != expect_status:
        sys.exit(f"{' '.join(arguments)}: status {run.returncode}, not {expect_status}: {run.stderr}")
    return json.loads(run.stdout)


# A port: the engine's own rows with one angle one unit off.
rows = subprocess.run([program, "--csv=-", "--no-timing"], capture_output=True, text=True, check=True).stdout
port = os.path.join(scratch, "port.csv")
with open(port, "w") as f:
    f.write("angle,sine,cosine\n")
    for line in rows.splitlines()[1:]:
        angle, _, sine, cosine = line.split(",")[:4]
        if angle == "10923":
            sine = str(int(sine) - 1)
        f.write(f"{angle},{sine},{cosine}\n")

# A port's per-step values: the golden vectors with one register changed.
vectors = subprocess.run([program, "--vectors=-", "--no-timing"], capture_output=True, text=True, check=True).stdout
steps = os.path.join(scratch, "steps.csv")
with open(steps, "w") as f:
    f.write(vectors.replace("\n10923,0,10923,9949,0,-10923,1,9949,9949,", "\n10923,0,10923,9949,0,-10923,1,9949,9948,"))

documents = {
    "plain": summary("--no-timing", expect_status=0),
    "import": summary(f"--import={port}", "--trace=10923", "--max-error=11", expect_status=1),
    "steps": summary(f"--import-steps={steps}", "--no-timing", expect_status=1),
}
# A 12-bit member's port over the first half of its turn, angle 100 one
# unit off: its dump is the member's vectors' results.
member_vectors = subprocess.run([program, "--format=12/12/10", "--no-timing", "--vectors=-"], capture_output=True,
                                text=True, check=True).stdout
member_port = os.path.join(scratch, "port12.csv")
with open(member_port, "w") as f:
    f.write("angle,sine,cosine\n")
    for line in member_vectors.splitlines():
        fields = line.split(",")
        if line.startswith("#") or not fields[0].isdigit() or int(fields[0]) >= 2048:
            continue
        sine = int(fields[-2]) + (fields[0] == "100")
        f.write(f"{fields[0]},{sine},{fields[-1]}\n")
# The member's per-step values, y after step 0 one unit out at angle 100.
member_steps = os.path.join(scratch, "steps12.csv")
with open(member_steps, "w") as f:
    for line in member_vectors.splitlines():
        fields = line.split(",")
        if fields[0] == "100":
            fields[8] = str(int(fields[8]) + 1)
        f.write(",".join(fields) + "\n")
costs = os.path.join(scratch, "costs.csv")
with open(costs, "w") as f:
    f.write("steps,value_bits,angle_bits,module,device,mhz_median,logic_cells,seeds\n4,8,8,pipelined,hx8k,201.5,111,8\n")
documents["member"] = summary("--format=12/12/10", "--no-timing", expect_status=0)
documents["member_import"] = summary("--format=12/12/10", f"--import={member_port}", "--trace=100", "--max-error=3",
                                     expect_status=1)
documents["member_steps"] = summary("--format=12/12/10", f"--import-steps={member_steps}", "--no-timing",
                                    expect_status=1)
documents["explore"] = summary("--explore=8/8/4-5", "--need-enob=3", f"--fpga-costs={costs}", expect_status=0)
fault = documents["member_import"]["verdict"]["checks"][0]["first_fault"]
if fault != {"angle_units": 100, "file": member_port, "dump_line": 102}:
    sys.exit(f"member_import: the agreement's first fault is {fault}")
first = documents["member_steps"]["import_steps"]["first_difference"]
if (first or {}).get("angle_units") != 100 or first.get("register") != "y":
    sys.exit(f"member_steps: the per-step check says {first}")
if "fpga" not in documents["explore"]["members"][0] or "need" not in documents["explore"]:
    sys.exit("explore: no FPGA costs or need in " + json.dumps(documents["explore"])[:300])

check = documents["steps"]["verdict"]["checks"][0]
if check["first_difference"] != {"angle_units": 10923, "stage": "step 0", "register": "y", "expected": 9949, "found": 9948}:
    sys.exit(f"steps: the per-step check says {check}")
for name, document in documents.items():
    if not validator.is_valid(document):
        # Said against the document's own form, not the three it might be.
        form = "member_report" if "format" in document else "exploration" if "members" in document else "default_report"
        own = {k: v for k, v in schema.items() if k != "oneOf"} | {"$ref": "#/$defs/" + form}
        errors = sorted(jsonschema.Draft202012Validator(own).iter_errors(document), key=str)
        first = errors[0] if errors else None
        sys.exit(f"{name}: not valid as {form}: {first.message[:300] if first else ''} at "
                 f"{list(first.absolute_path) if first else []}")

# A key without its unit (the format 1 name) is refused.
bad = copy.deepcopy(documents["import"])
bad["full_turn"]["sine"]["worst"] = bad["full_turn"]["sine"].pop("worst_error_fraction")
if validator.is_valid(bad):
    sys.exit("the schema takes a summary whose worst error names no unit")
# A member's report is not the default's: no math library's figures in it.
bad = copy.deepcopy(documents["member_import"])
bad["library"] = documents["plain"]["library"]
if validator.is_valid(bad):
    sys.exit("the schema takes a member's report with the default's library figures")
bad = copy.deepcopy(documents["explore"])
del bad["members"][0]["enob_bits"]
if validator.is_valid(bad):
    sys.exit("the schema takes an exploration row without its ENOB")
print("cordic-report --json matches its schema:", ", ".join(documents))
