"""Where this interpreter finds modules under an install prefix (argument 1).

The user base (site.getuserbase(), ~/.local unless PYTHONUSERBASE says
otherwise) keeps them in its user site folder; any other prefix in
lib/pythonX.Y/dist-packages on Debian (which lists /usr/local's and /usr's
on sys.path) and in lib/pythonX.Y/site-packages elsewhere.
"""
import os
import site
import sys

prefix = os.path.abspath(sys.argv[1])
if prefix == os.path.abspath(site.getuserbase()):
    print(site.getusersitepackages())
else:
    debian = any(path.endswith("dist-packages") for path in sys.path)
    version = f"python{sys.version_info.major}.{sys.version_info.minor}"
    print(os.path.join(prefix, "lib", version, "dist-packages" if debian else "site-packages"))
