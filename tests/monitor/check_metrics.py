#!/usr/bin/env python3
"""Reads a Prometheus text file with the reference parser and prints its samples as JSON:
{"name{label=value,...}": value}. Exits 1 when the file does not parse."""
import json
import sys

from prometheus_client.parser import text_string_to_metric_families


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    samples = {}
    types = {}
    try:
        for family in text_string_to_metric_families(text):
            types[family.name] = family.type
            for s in family.samples:
                labels = ",".join(f"{k}={v}" for k, v in sorted(s.labels.items()))
                samples[f"{s.name}{{{labels}}}"] = s.value
    except ValueError as e:
        print(f"unparsable: {e}", file=sys.stderr)
        return 1
    json.dump({"samples": samples, "types": types}, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
