import { useEffect, useState } from 'react'
import { invoke } from '@/lib/invoke'

/** Whether the workspace tool can be run; asked once, when the component is created. */
export function useKelpoInstalled(): boolean {
  const [installed, setInstalled] = useState(false)
  useEffect(() => {
    let current = true
    invoke<boolean>('check_kelpo_installed').then(
      (answer) => current && setInstalled(answer === true),
      () => current && setInstalled(false),
    )
    return () => {
      current = false
    }
  }, [])
  return installed
}
