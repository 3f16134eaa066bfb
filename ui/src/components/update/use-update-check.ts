import { useCallback, useEffect, useState } from 'react'
import { invoke } from '@/lib/invoke'
import type { UpdateOffer } from './update-offer'

/**
 * Asks the update client once, when the layout is first drawn, whether a newer version is
 * offered. A failed check is only written to the console. `dismiss` drops the offer for
 * the rest of the page's life and releases it on the native side.
 */
export function useUpdateCheck() {
  const [update, setUpdate] = useState<UpdateOffer | null>(null)
  const [dismissed, setDismissed] = useState(false)

  useEffect(() => {
    let mounted = true
    invoke<UpdateOffer | null>('plugin:updater|check').then(
      (offer) => {
        if (offer && mounted) setUpdate(offer)
      },
      (error: unknown) => console.debug('Update check skipped:', error),
    )
    return () => {
      mounted = false
    }
  }, [])

  const dismiss = useCallback(() => {
    if (update) invoke('plugin:resources|close', { rid: update.rid }).catch(() => {})
    setDismissed(true)
  }, [update])

  return { update: dismissed ? null : update, dismiss }
}
