// A routine's settings as the cloud's track columns hold them: null where the track plays as it
// is, so a row written before a setting existed reads as the plain track.
import { routineFields, type RoutineFields } from "../library/routine";

export interface CloudRoutineColumns {
  start_seconds: number | null;
  end_seconds: number | null;
  fade_out_seconds: number | null;
  tempo_percent: number | null;
  gain_offset_db: number | null;
}

type NumberField =
  "startSeconds" | "endSeconds" | "fadeOutSeconds" | "tempoPercent" | "gainOffsetDb";

// The meet rules stay on this computer: the cloud's rows have no columns for them.
const COLUMNS: readonly (readonly [NumberField, keyof CloudRoutineColumns])[] = [
  ["startSeconds", "start_seconds"],
  ["endSeconds", "end_seconds"],
  ["fadeOutSeconds", "fade_out_seconds"],
  ["tempoPercent", "tempo_percent"],
  ["gainOffsetDb", "gain_offset_db"],
];

/** Every column named, null for a setting the track does not have. */
export function routineColumns(track: RoutineFields): CloudRoutineColumns {
  const fields = routineFields(track);
  const columns = {} as CloudRoutineColumns;
  for (const [field, column] of COLUMNS) columns[column] = fields[field] ?? null;
  return columns;
}

/** The track's routine fields from a row; null or missing columns leave the field absent. */
export function routineFromColumns(row: Partial<CloudRoutineColumns>): RoutineFields {
  const fields: RoutineFields = {};
  for (const [field, column] of COLUMNS) {
    const value = row[column];
    if (typeof value === "number") fields[field] = value;
  }
  return routineFields(fields);
}
