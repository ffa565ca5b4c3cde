/** The head of the score board's grid: names, the gates of both courses, the sums and the total. */
import { COURSES } from './scoreBoardModel';
import { TEXT } from './strings';

export function ScoreTableHead({
  multi,
  type,
  gates,
}: {
  multi: boolean;
  type: string;
  gates: readonly number[];
}) {
  return (
    <thead>
      <tr>
        <th rowSpan={2} className="col-name span-rows">
          <span className="cell-text">{TEXT.name}</span>
        </th>
        {multi && (
          <th rowSpan={2} className="col-note span-rows">
            <span className="cell-text">{type}</span>
          </th>
        )}
        <th
          colSpan={gates.length}
          className="course-head"
          style={{ gridColumn: `span ${gates.length}` }}
        >
          {TEXT.courseA}
        </th>
        <th
          colSpan={gates.length}
          className="course-head"
          style={{ gridColumn: `span ${gates.length}` }}
        >
          {TEXT.courseB}
        </th>
        <th colSpan={2} className="course-head sum-head-group" style={{ gridColumn: 'span 2' }}>
          {TEXT.courseSums}
        </th>
        <th rowSpan={2} className="col-total span-rows">
          {TEXT.total}
        </th>
      </tr>
      <tr>
        {COURSES.map((course) =>
          gates.map((g) => (
            <th key={course + g} className="gate-head">
              {g}
            </th>
          )),
        )}
        <th className="sum-head sum-a">A</th>
        <th className="sum-head sum-b">B</th>
      </tr>
    </thead>
  );
}
