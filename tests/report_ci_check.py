#!/usr/bin/env python3
"""cordic-report in CI: the example CI files of docs/ci run as written (their
shell steps, with cordic-report on PATH in place of the build step), then
again on a port one unit off at one angle, whose failure the JUnit XML, the
GitHub annotations, the GitLab code-quality report and the job's summary
must show at the dump's line; the same for an 18-bit, 16-step port, the
files' CORDIC_FORMAT and CORDIC_MAX_ERROR set for it; the README's commands
for such a port, as written; and the HTML page (the default member's and
the 18-bit member's) in headless Chromium: no console message, its verdict
and figures those of the JSON, and at 1280 by 800 the verdict's banner on
screen without scrolling.

usage: report_ci_check.py CORDIC_REPORT SOURCE_DIR WORK_DIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib
from html.parser import HTMLParser

import yaml

report, source, work = (os.path.abspath(a) for a in sys.argv[1:4])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def fresh(name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


# The 18-bit, 16-step member as a port of it sets the CI files' variables,
# its bound above its own worst error (12.27 units).
MEMBER = {"CORDIC_FORMAT": "18/18/16", "CORDIC_MAX_ERROR": "13"}


def environment(folder, variables=None):
    """The job's environment: the CI file's variables, as given or set."""
    env = dict(os.environ)
    env.update({name: str(value) for name, value in (variables or {}).items()})
    env["PATH"] = os.path.dirname(report) + os.pathsep + env["PATH"]
    env["GITHUB_STEP_SUMMARY"] = os.path.join(folder, "summary.md")
    return env


def run_step(command, folder, env):
    # As GitHub runs a run: step (bash -e -o pipefail); GitLab's lines too.
    return subprocess.run(["bash", "--noprofile", "--norc", "-eo", "pipefail", "-c", command], cwd=folder, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=600)


def one_unit_off(folder, angle):
    """The port's dump with one unit more sine at `angle`; its line."""
    path = os.path.join(folder, "port.csv")
    lines = open(path).read().split("\n")
    # Another member's CSV opens with a '#' line naming it.
    header = [name.strip() for name in next(text for text in lines if not text.startswith("#")).split(",")]
    line = next(i for i, text in enumerate(lines) if text.split(",")[0] == str(angle))
    fields = lines[line].split(",")
    column = header.index("sine_units")
    fields[column] = str(int(fields[column]) + 1)
    lines[line] = ",".join(fields)
    open(path, "w").write("\n".join(lines))
    return line + 1


def github_job():
    return yaml.safe_load(open(os.path.join(source, "docs/ci/github-actions.yml")))["jobs"]["gate"]


def github_steps():
    return [s for s in github_job()["steps"] if "run" in s and not s["name"].startswith("Build")]


def gitlab_job():
    return yaml.safe_load(open(os.path.join(source, "docs/ci/gitlab-ci.yml")))["cordic-port"]


def gitlab_lines():
    return gitlab_job()["script"], gitlab_job()["artifacts"]["reports"]


def run_github(folder, fault_angle=None, member=False):
    env = environment(folder, dict(github_job().get("env", {}), **(MEMBER if member else {})))
    statuses, failed, fault_line = {}, False, None
    for step in github_steps():
        if failed and "always()" not in str(step.get("if", "")):
            continue
        done = run_step(step["run"], folder, env)
        statuses[step["name"]] = (done.returncode, done.stdout, done.stderr)
        failed = failed or done.returncode != 0
        if fault_angle is not None and step["name"].startswith("Run the port"):
            fault_line = one_unit_off(folder, fault_angle)
    return statuses, fault_line


def junit_cases(path):
    root = ET.parse(path).getroot()
    suite = root.find("testsuite")
    return root, {case.get("name"): case for case in suite.findall("testcase")}


# The GitHub workflow as written, on the stand-in port: every step passes.
folder = fresh("github")
statuses, _ = run_github(folder)
for name, (status, out, err) in statuses.items():
    check(status == 0, "github step '%s' exits 0, not %d: %s" % (name, status, err))
root, cases = junit_cases(os.path.join(folder, "cordic-junit.xml"))
check(root.get("failures") == "0" and set(cases) == {"agreement with the engine", "worst error against the reference"},
      "the passing JUnit has the two checks, none failed")
summary = open(os.path.join(folder, "summary.md")).read()
check("Verdict on the imported routine: pass" in summary, "the job's summary has the verdict")
check(any(line.startswith("::notice ") for line in statuses[github_steps()[-1]["name"]][1].split("\n")),
      "the annotations of a pass are notices")

# The same on a port one unit off at angle 40000: the gate fails, and every
# form names the check, its figure, its limit and the dump's line.
folder = fresh("github_fault")
statuses, line = run_github(folder, fault_angle=40000)
gate = next(name for name in statuses if name.startswith("Gate"))
check(statuses[gate][0] == 1, "the gate fails on a faulty port")
check("cordic-report: error: verdict: agreement with the engine: FAIL" in statuses[gate][2],
      "the message has the word error: and the check")
shown = statuses[github_steps()[-1]["name"]][1]
check("::error file=port.csv,line=%d,title=cordic-report%%3A agreement with the engine::" % line in shown,
      "the annotation points at the dump's line %d: %s" % (line, shown[:300]))
root, cases = junit_cases(os.path.join(folder, "cordic-junit.xml"))
failure = cases["agreement with the engine"].find("failure")
check(root.get("failures") == "1" and failure is not None, "JUnit: one failed check")
if failure is not None:
    message = failure.get("message")
    check("1 of 65536 angles differ, by up to 1 unit (at angle 40000)" in message and
          "limit: bit for bit" in message, "JUnit failure names figure and limit: " + message)
    check("line %d" % line in failure.text and "40000" in failure.text and "diagnosis:" in failure.text,
          "JUnit failure text has the line, the angle and the diagnosis")
    check(cases["agreement with the engine"].get("line") == str(line), "JUnit test case carries the line")
summary = open(os.path.join(folder, "summary.md")).read()
check("Verdict on the imported routine: FAIL" in summary and "the angles that differ: 40000" in summary,
      "the job's summary says which check failed and where")

# The workflow for an 18-bit, 16-step port one unit off at angle 200001:
# every form names the member and points at the dump's line.
folder = fresh("github_member_fault")
statuses, line = run_github(folder, fault_angle=200001, member=True)
check([status for status, _, _ in statuses.values()] == [0, 0, 1, 0], "the member's steps: %s" %
      [(name, status, err[-300:]) for name, (status, _, err) in statuses.items()])
agreement = "agreement with the member 18/18/16"
shown = statuses[github_steps()[-1]["name"]][1]
check("::error file=port.csv,line=%d,title=cordic-report --format=18/18/16%%3A %s::" % (line, agreement) in shown,
      "the member's annotation points at the dump's line %d: %s" % (line, shown[:300]))
root, cases = junit_cases(os.path.join(folder, "cordic-junit.xml"))
check(root.find("testsuite").get("name") == "verdict on the imported routine, format 18/18/16",
      "the member's JUnit suite names it")
failure = cases.get(agreement, ET.Element("none")).find("failure")
check(failure is not None and cases[agreement].get("line") == str(line) and
      "1 of 262144 angles differ, by up to 1 unit (at angle 200001)" in failure.get("message"),
      "the member's JUnit failure is at line %d with its figure" % line)
check(cases.get("worst error against the reference") is not None and
      cases["worst error against the reference"].find("failure") is None, "the member's bound of 13 units holds")
summary = open(os.path.join(folder, "summary.md")).read()
check("Verdict on the imported routine: FAIL" in summary and "the angles that differ: 200001" in summary,
      "the member's job summary says which check failed and where")

# The GitLab job's script as written, then on the faulty port, of the
# default member and of the 18-bit one.
script, reports = gitlab_lines()
for fault, member, angle in ((False, False, 40000), (True, False, 40000), (True, True, 200001)):
    folder = fresh("gitlab" + ("_fault" if fault else "") + ("_member" if member else ""))
    env = environment(folder, dict(gitlab_job().get("variables", {}), **(MEMBER if member else {})))
    results = []
    for command in script:
        results.append(run_step(command, folder, env))
        if fault and "--csv=port.csv" in command:
            line = one_unit_off(folder, angle)
    check([r.returncode for r in results] == [0, 0, 1 if fault else 0],
          "gitlab script statuses, fault=%s, member=%s: %s" % (fault, member, [r.stderr[-200:] for r in results]))
    quality = json.load(open(os.path.join(folder, reports["codequality"])))
    junit_cases(os.path.join(folder, reports["junit"]))  # parses
    if not fault:
        check(quality == [], "no code-quality issue for a pass")
        continue
    check(len(quality) == 1, "one code-quality issue, member=%s" % member)
    issue = quality[0] if quality else {}
    check(set(issue) >= {"description", "check_name", "fingerprint", "severity", "location"} and
          issue["location"] == {"path": "port.csv", "lines": {"begin": line}},
          "the code-quality issue is at the dump's line: %s" % issue)
    if member:
        check(issue.get("description", "").startswith("cordic-report --format=18/18/16: agreement with the member"),
              "the member's code-quality issue names it: %s" % issue)

# The README's commands for an 18-bit, 16-step port, as written, with
# cordic-report in place of ./report.sh (which builds it first).
readme = open(os.path.join(source, "README.md")).read()
blocks = [block.split("```", 1)[0] for block in readme.split("```sh\n")[1:]]
member_path = [block for block in blocks if "--format=18/18/16" in block and "--junit=" in block]
check(len(member_path) == 1, "the README has one block of the 18-bit path")
folder = fresh("readme_member")
env = environment(folder)
for command in (line.strip() for line in "".join(member_path[:1]).split("\n")):
    if not command or command.startswith("#"):
        continue
    done = run_step(command.replace("./report.sh ", "cordic-report "), folder, env)
    check(done.returncode == 0, "README: '%s' exits 0, not %d: %s" % (command, done.returncode, done.stderr[-300:]))
if member_path:
    root, cases = junit_cases(os.path.join(folder, "cordic-junit.xml"))
    check(root.get("failures") == "0" and set(cases) == {"agreement with the member 18/18/16",
                                                         "worst error against the reference"},
          "the README's gate passes the stand-in port on both checks: %s" % sorted(cases))


# The HTML page, in headless Chromium.
class Figures(HTMLParser):
    """Every element's data-json key with its text or data-value."""

    def __init__(self):
        super().__init__()
        self.figures, self.open, self.sources = {}, [], []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.sources += [a[k] for k in ("src", "href") if k in a]
        if "data-json" in a:
            self.figures[a["data-json"]] = a.get("data-value")
            self.open.append(a["data-json"])
        else:
            self.open.append(None)

    def handle_endtag(self, tag):
        if self.open:
            self.open.pop()

    def handle_data(self, data):
        key = next((k for k in reversed(self.open) if k), None)
        if key and self.figures.get(key) is None:
            self.figures[key] = data


def json_at(summary, key):
    value = summary
    for part in key.split("."):
        value = value[int(part)] if isinstance(value, list) else value[part]
    return value


def chromium(page, *arguments):
    profile = fresh("chromium-profile")
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--enable-logging=stderr",
             "--v=0"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return subprocess.run(["chromium"] + flags + list(arguments) + ["file://" + page], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=120)


def png_pixels(path):
    """Width, height and rows of RGB(A) bytes of an 8-bit, non-interlaced PNG."""
    data = open(path, "rb").read()
    at, chunks, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            chunks += body
        at += 12 + length
    raw, rows, stride = zlib.decompress(chunks), [], width * channels
    previous = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


for fault, member in ((True, ""), (False, ""), (True, "--format=18/18/16 ")):
    folder = fresh("html" + ("_fault" if fault else "") + ("_member" if member else ""))
    env = environment(folder)
    run_step("cordic-report %s--no-timing --csv=port.csv" % member, folder, env)
    if fault:
        one_unit_off(folder, 200001 if member else 40000)
    page = os.path.join(folder, "page.html")
    done = run_step("cordic-report %s--no-timing --import=port.csv --max-error=%d --json --html=page.html" %
                    (member, 13 if member else 11), folder, env)
    check(done.returncode == (1 if fault else 0), "the run with --html, fault=%s %s" % (fault, member))
    summary = json.loads(done.stdout)
    dom = chromium(page, "--dump-dom")
    check(dom.returncode == 0 and "</html>" in dom.stdout, "Chromium loads the page")
    console = [line for line in dom.stderr.split("\n") if "CONSOLE" in line]
    check(not console, "no console message: %s" % console)
    figures = Figures()
    figures.feed(dom.stdout)
    check(not figures.sources, "nothing loaded from elsewhere: %s" % figures.sources)
    check(figures.figures.get("verdict.passed") == ("false" if fault else "true"), "the page's verdict is the JSON's")
    if member:
        check(">FAIL: verdict on the imported routine, format 18/18/16</h1>" in dom.stdout, "the page names the member")
    compared = 0
    for key, text in figures.figures.items():
        expected = json_at(summary, key)
        if isinstance(expected, bool):
            check(text == ("true" if expected else "false"), "%s: %s, the JSON %s" % (key, text, expected))
        elif isinstance(expected, (int, float)):
            check(abs(float(text) - expected) <= 5e-5 * max(1, abs(expected)), "%s: %s, the JSON %s" % (key, text, expected))
        else:
            check(text.strip() == expected, "%s: %s, the JSON %s" % (key, text, expected))
        compared += 1
    check(compared >= 20, "the page names its figures (%d compared)" % compared)
    check(("import.first_differences.0.angle_units" in figures.figures) == fault, "the differing angle listed")
    # The banner's own colour, on the screen at 1280 by 800 before any
    # scrolling, across most of its width.
    shot = os.path.join(folder, "shot.png")
    taken = chromium(page, "--window-size=1280,800", "--screenshot=" + shot, "--hide-scrollbars")
    check(taken.returncode == 0 and os.path.exists(shot), "a screenshot is taken")
    if os.path.exists(shot):
        width, height, channels, rows = png_pixels(shot)
        check((width, height) == (1280, 800), "the screenshot is 1280 by 800, not %dx%d" % (width, height))
        banner = (0xb0, 0x00, 0x20) if fault else (0x1b, 0x7f, 0x3b)
        banner_rows = [y for y, row in enumerate(rows)
                       if sum(tuple(row[x * channels:x * channels + 3]) == banner for x in range(width)) > width // 2]
        check(banner_rows and max(banner_rows) < height, "the verdict's banner is on screen: rows %s" %
              (banner_rows[:1] + banner_rows[-1:]))

if failures:
    sys.exit("%d checks failed" % len(failures))
print("CI forms and the HTML page: every check held")
