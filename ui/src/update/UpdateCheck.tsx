import { useState } from 'react';
import { errorText } from '../platform';
import { UPDATE_TEXT } from './strings';
import { manualCheckMessage } from './update';
import { updateStore, useUpdateState } from './updateStore';

/** The side bar's "ตรวจหาอัปเดต" button with the answer of the last manual check. */
export function UpdateCheck() {
  const { checking } = useUpdateState();
  const [message, setMessage] = useState<string | null>(null);

  const checkNow = async () => {
    setMessage(null);
    try {
      setMessage(manualCheckMessage(await updateStore.check(true)));
    } catch (e) {
      setMessage(errorText(e));
    }
  };

  return (
    <div className="update-check">
      <button
        type="button"
        className="update-check-button"
        disabled={checking}
        onClick={() => void checkNow()}
      >
        {checking ? UPDATE_TEXT.checking : UPDATE_TEXT.checkButton}
      </button>
      {message !== null && <div className="update-check-message">{message}</div>}
    </div>
  );
}
