import { FIELD_LABEL, IMPORT_TEXT, type Preview, type PreviewCounts } from './importModel';

interface ImportPreviewProps {
  preview: Preview;
  counts: PreviewCounts;
}

/** Every row the import would read, with what is wrong with it. */
export function ImportPreview({ preview, counts }: ImportPreviewProps) {
  return (
    <>
      <h3>{IMPORT_TEXT.previewTitle}</h3>
      <p className="import-summary">
        {IMPORT_TEXT.summary(counts.ready, counts.bad, counts.duplicates)}
      </p>
      {preview.blankNames.length > 0 && (
        <p className="import-blank-names">{IMPORT_TEXT.blankNames(preview.blankNames)}</p>
      )}
      {preview.rows.length === 0 ? (
        <p>{IMPORT_TEXT.emptySheet}</p>
      ) : (
        <div className="import-preview">
          <table>
            <thead>
              <tr>
                <th>{IMPORT_TEXT.line}</th>
                <th>{FIELD_LABEL.name}</th>
                <th>{FIELD_LABEL.age}</th>
                <th>{FIELD_LABEL.sex}</th>
                <th>{FIELD_LABEL.province}</th>
                <th>{FIELD_LABEL.matchType}</th>
                <th>{IMPORT_TEXT.problems}</th>
              </tr>
            </thead>
            <tbody>
              {preview.rows.map((p) => (
                <tr
                  key={p.line}
                  className={p.record === null ? 'bad' : p.duplicate ? 'duplicate' : ''}
                >
                  <td>{p.line}</td>
                  <td>{p.name}</td>
                  <td>{p.ageText}</td>
                  <td>{p.sexText}</td>
                  <td>
                    {p.province}
                    {p.province !== p.provinceText && (
                      <span className="muted small">{` (${p.provinceText})`}</span>
                    )}
                  </td>
                  <td>{p.matchType}</td>
                  <td>{p.problems.length > 0 ? p.problems.join(' · ') : IMPORT_TEXT.ok}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </>
  );
}
