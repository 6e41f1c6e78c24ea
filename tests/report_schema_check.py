# cordic-report --json against its JSON Schema (share/cordic-report.schema.json):
# the plain summary, one with an import that differs on one angle, a trace,
# both verdict checks and timing, and one with a port's per-step values that
# differ in one register; then the schema itself must refuse
# a summary with a key that names no unit, so that it cannot pass everything.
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
check = documents["steps"]["verdict"]["checks"][0]
if check["first_difference"] != {"angle_units": 10923, "stage": "step 0", "register": "y", "expected": 9949, "found": 9948}:
    sys.exit(f"steps: the per-step check says {check}")
for name, document in documents.items():
    errors = sorted(validator.iter_errors(document), key=str)
    if errors:
        sys.exit(f"{name}: {len(errors)} errors, the first: {errors[0].message} at {list(errors[0].absolute_path)}")

# A key without its unit (the format 1 name) is refused.
bad = copy.deepcopy(documents["import"])
bad["full_turn"]["sine"]["worst"] = bad["full_turn"]["sine"].pop("worst_error_fraction")
if validator.is_valid(bad):
    sys.exit("the schema takes a summary whose worst error names no unit")
print("cordic-report --json matches its schema:", ", ".join(documents))
