// Files side by side finish when the longest does: the files whose opening comment has a line
// beginning "Runs long:" start first, so no long one starts last.
import { readFileSync } from "node:fs";
import { BaseSequencer, type TestSpecification } from "vitest/node";

const LONG = /^\/\/ Runs long:/m;

export default class LongFirst extends BaseSequencer {
  override async sort(files: TestSpecification[]): Promise<TestSpecification[]> {
    const sorted = await super.sort(files);
    const long = (file: TestSpecification) => LONG.test(readFileSync(file.moduleId, "utf8"));
    return [...sorted.filter(long), ...sorted.filter((file) => !long(file))];
  }
}
