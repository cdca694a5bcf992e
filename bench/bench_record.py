"""The JSON row every Python benchmark prints and, when QRX_BENCH_RESULTS names
a file, appends to it."""
import json
import os


def record(benchmark, subject, value, unit):
    row = {"benchmark": benchmark, "subject": subject, "value": round(value, 4), "unit": unit}
    path = os.environ.get("QRX_BENCH_RESULTS")
    if path:
        with open(path, "a") as f:
            f.write(json.dumps(row) + "\n")
    print(json.dumps(row), flush=True)
